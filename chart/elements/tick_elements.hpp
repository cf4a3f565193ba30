#pragma once
// The tick chart's line and marker elements over TickPoint series.
#include <optional>
#include <span>

#include "chart/element.hpp"

namespace chart {

// What the line and marker elements share: everything but the drawing.
class TickPointElement : public ChartElement<IndexAxis> {
 public:
  TickPointElement(Series<TickPoint> series, Color color)
      : series_(series.items), ascending_(series.ascending), color_(color) {}

  std::optional<ValueRange> y_range(const XView<IndexAxis>& view) const override;
  std::optional<XRange<IndexX>> x_range() const override;
  bool is_empty() const override { return series_.empty(); }
  std::vector<ValueLabel> value_labels() const override;

 protected:
  std::span<const TickPoint> series_;
  bool ascending_;  // the series is known to be in x order
  Color color_;
};

// A polyline through the points, or a step line of pixel-aligned segments.
class LineElement final : public TickPointElement {
 public:
  LineElement(Series<TickPoint> series, Color color, bool step)
      : TickPointElement(series, color), step_(step) {}
  void draw(Surface& frame, const RowScale& scale, const XView<IndexAxis>& view) const override;

 private:
  bool step_;
};

// A diamond at every visible point, filled or outlined.
class MarkerElement final : public TickPointElement {
 public:
  MarkerElement(Series<TickPoint> series, Color color, float size, bool outline)
      : TickPointElement(series, color), size_(size), outline_(outline) {}
  void draw(Surface& frame, const RowScale& scale, const XView<IndexAxis>& view) const override;

 private:
  float size_;
  bool outline_;
};

}  // namespace chart
