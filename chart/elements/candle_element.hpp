#pragma once
// Draws a price series as candles, bodies, OHLC or HLC bars.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "chart/element.hpp"

namespace chart {

enum class ChartStyle : std::uint8_t {
  Candle = 0,
  CandleBody = 1,
  OpenHighLowClose = 2,
  HighLowClose = 3,
};

struct CandlePaint {
  Color stroke;
  std::optional<Color> fill;
};

struct CandleColors {
  // By close against the previous close.
  struct TwoColor {
    CandlePaint rising;
    CandlePaint falling;
  };
  // By close against the previous close and by the body's own direction.
  struct FourColor {
    Color rising_up;
    CandlePaint falling_down;
    CandlePaint rising_down;
    Color falling_up;
  };
  std::variant<TwoColor, FourColor> value;
};

class CandleElement final : public ChartElement<TimeAxis> {
 public:
  CandleElement(Series<CandleBar> series, CandleColors colors, ChartStyle style,
                std::uint8_t body_width)
      : series_(series.items),
        ascending_(series.ascending),
        colors_(colors),
        style_(style),
        body_width_(body_width) {}

  void draw(Surface& frame, const RowScale& scale, const XView<TimeAxis>& view) const override;
  bool draws_newest_apart() const override { return true; }
  void draw_all_but_newest(Surface& frame, const RowScale& scale,
                           const XView<TimeAxis>& view) const override;
  void draw_newest(Surface& frame, const RowScale& scale,
                   const XView<TimeAxis>& view) const override;
  std::optional<ValueRange> y_range(const XView<TimeAxis>& view) const override;
  std::optional<XRange<std::int64_t>> x_range() const override;
  bool is_empty() const override { return series_.empty(); }
  std::vector<ValueLabel> value_labels() const override;

 private:
  // Draws the visible candles among those at [begin, end).
  void draw_items(Surface& frame, const RowScale& scale, const XView<TimeAxis>& view,
                  std::size_t begin, std::size_t end) const;

  std::span<const CandleBar> series_;
  bool ascending_;  // the series is known to be in x order
  CandleColors colors_;
  ChartStyle style_;
  std::uint8_t body_width_;
};

}  // namespace chart
