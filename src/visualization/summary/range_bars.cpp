/*
 * Draws two small bars by scaling market figures to the width of their bounds. Each draw reads the
 * figures afresh through a pointer and keeps nothing, so the summary or liquidity record must
 * outlive its widget. Later shapes cover earlier ones: in the range bar the track comes first,
 * then the move since the opening price, the tick at that price and the marker at the last one.
 */
#include "src/visualization/summary/range_bars.hpp"

#include <algorithm>
#include <cmath>

#include "src/visualization/numbers.hpp"
#include "src/visualization/table_widget.hpp"

namespace visualization {

namespace {
constexpr float kInset = 4;
constexpr float kSpanMargin = 12;
constexpr float kTickHeight = 8;
constexpr float kMarker = 8;
constexpr float kTrackAlpha = 0.5f;
constexpr float kLiquidityBarHeight = 2;
constexpr float kAskBarTop = 7;

// Guards the scales against division by zero: equal prices, or no liquidity on either side, give a
// scale of 0.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }
}  // namespace

ui::MouseInteraction RangeBar::draw(ui::Renderer& r, const ui::Defaults&, ui::Layout layout,
                                    ui::Point, const ui::Rectangle&) const {
  const ui::Rectangle b = layout.bounds();
  const Palette& p = *palette_;
  const auto& price = summary_->price;
  const double low = price.low.value, high = price.high.value, last = price.last.value;
  const double scale = finite_or_zero((b.width - kSpanMargin) / (high - low));
  // In a bar 212 wide with a range of 100 to 200 the scale is 2: the low lands at 4, 150 at 104
  // and the high at 204. The marker, reaching 4 to each side, then stays inside the bounds at both
  // ends.
  auto pos = [&](double v) { return to_f32((v - low) * scale + kInset); };
  const float x_last = pos(last);
  const float x_open = pos(last - price.change.absolute.value);
  const float cy = b.y + b.height / 2;
  filled_rectangle(r, {b.x + kInset, cy - 0.5f, to_f32((high - low) * scale) + kInset, 1},
                   p.dim_text().with_alpha(kTrackAlpha));
  // The sign of the change picks the left end, so that the width comes out positive whether the
  // price rose or fell.
  if (price.change.percentage.value >= 0)
    filled_rectangle(r, {b.x + x_open, cy - 0.5f, x_last - x_open, 1}, p.positive());
  else
    filled_rectangle(r, {b.x + x_last, cy - 0.5f, x_open - x_last, 1}, p.negative());
  filled_rectangle(r, {b.x + x_open, b.y, 1, kTickHeight}, p.text());
  const ui::Rectangle marker{b.x + x_last - kMarker / 2, cy - kMarker / 2, kMarker, kMarker};
  if (marker.is_finite())
    r.fill_quad(ui::Quad{marker, p.text(), kMarker / 2, 1, p.pane_background()});
  return ui::MouseInteraction::Idle;
}

void RangeBar::describe(ui::Description& out, ui::Layout layout) const {
  out.start("range_bar", layout.bounds());
}

ui::MouseInteraction LiquidityBar::draw(ui::Renderer& r, const ui::Defaults&, ui::Layout layout,
                                        ui::Point, const ui::Rectangle&) const {
  const ui::Rectangle b = layout.bounds();
  const Palette& p = *palette_;
  const double bid = liquidity_->bid.quote.within_100bp;
  const double ask = liquidity_->ask.quote.within_100bp;
  // The larger side fills the width: at 100 wide, a bid of 50 and an ask of 200 give bars of 25
  // and 100.
  const double scale = finite_or_zero(b.width / std::max(bid, ask));
  filled_rectangle(r, {b.x, b.y, to_f32(bid * scale), kLiquidityBarHeight}, p.negative());
  filled_rectangle(r, {b.x, b.y + kAskBarTop, to_f32(ask * scale), kLiquidityBarHeight},
                   p.positive());
  return ui::MouseInteraction::Idle;
}

void LiquidityBar::describe(ui::Description& out, ui::Layout layout) const {
  out.start("liquidity_bar", layout.bounds());
}

}  // namespace visualization
