#pragma once
// Draws a series of values as bars standing on 0: volumes over time, trade amounts over ticks.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "chart/element.hpp"

namespace chart {

struct BarPaint {
  std::optional<Color> stroke;
  std::optional<Color> fill;
};

struct BarColors {
  struct Single {
    BarPaint paint;
  };
  // By the record's rising flag.
  struct Rising {
    BarPaint rising;
    BarPaint falling;
  };
  // By the value's sign before any bound; NaN counts as negative.
  struct Sign {
    BarPaint positive;
    BarPaint negative;
  };
  std::variant<Single, Rising, Sign> value;
};

template <class A>
class BarElement final : public ChartElement<A> {
 public:
  using Record = PerAxis<A, VolumeBar, TickBar>;
  using X = typename A::X;

  BarElement(Series<Record> series, std::optional<double> lower, std::optional<double> upper,
             BarColors colors, std::uint8_t width)
      : series_(series.items),
        ascending_(series.ascending),
        lower_(lower),
        upper_(upper),
        colors_(colors),
        width_(width) {}

  void draw(Surface& frame, const RowScale& scale, const XView<A>& view) const override;
  bool draws_newest_apart() const override { return true; }
  void draw_all_but_newest(Surface& frame, const RowScale& scale,
                           const XView<A>& view) const override;
  void draw_newest(Surface& frame, const RowScale& scale, const XView<A>& view) const override;
  std::optional<ValueRange> y_range(const XView<A>& view) const override;
  std::optional<XRange<X>> x_range() const override;
  bool is_empty() const override { return series_.empty(); }
  std::vector<ValueLabel> value_labels() const override;

 private:
  // Draws the visible bars among those at [begin, end).
  void draw_items(Surface& frame, const RowScale& scale, const XView<A>& view, std::size_t begin,
                  std::size_t end) const;

  std::span<const Record> series_;
  bool ascending_;  // the series is known to be in x order
  std::optional<double> lower_;
  std::optional<double> upper_;
  BarColors colors_;
  std::uint8_t width_;
};

extern template class BarElement<TimeAxis>;
extern template class BarElement<IndexAxis>;

}  // namespace chart
