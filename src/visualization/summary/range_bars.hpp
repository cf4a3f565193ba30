#pragma once
// The summary's two small bars: the day's range with the last price and the price 24 hours ago,
// and the liquidity of both sides within 100 basis points.
#include <memory>

#include "data/liquidity.hpp"
#include "data/summary.hpp"
#include "src/visualization/theme.hpp"
#include "ui/widget/leaf.hpp"

namespace visualization {

class RangeBar : public ui::LeafWidget<RangeBar> {
 public:
  RangeBar(const data::ResponseResult& summary, std::shared_ptr<const Palette> palette)
      : summary_(&summary), palette_(std::move(palette)) {}
  ui::Length height() const { return ui::Length(8); }
  ui::MouseInteraction draw(ui::Renderer& r, const ui::Defaults&, ui::Layout layout, ui::Point,
                            const ui::Rectangle&) const;
  void describe(ui::Description& out, ui::Layout layout) const;

 private:
  const data::ResponseResult* summary_;
  std::shared_ptr<const Palette> palette_;
};

class LiquidityBar : public ui::LeafWidget<LiquidityBar> {
 public:
  LiquidityBar(const data::Liquidity& liquidity, std::shared_ptr<const Palette> palette)
      : liquidity_(&liquidity), palette_(std::move(palette)) {}
  ui::Length height() const { return ui::Length(9); }
  ui::MouseInteraction draw(ui::Renderer& r, const ui::Defaults&, ui::Layout layout, ui::Point,
                            const ui::Rectangle&) const;
  void describe(ui::Description& out, ui::Layout layout) const;

 private:
  const data::Liquidity* liquidity_;
  std::shared_ptr<const Palette> palette_;
};

}  // namespace visualization
