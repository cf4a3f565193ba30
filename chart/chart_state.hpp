#pragma once
// A chart pane's two geometry caches and its hover point; the pane keeps it across views.
#include <optional>

#include "ui/canvas/cache.hpp"

namespace chart {

struct ChartState {
  ui::canvas::Cache axes;          // separators, value axes, time band, crosshair
  ui::canvas::Cache elements;      // candles, bars, lines, markers
  std::optional<ui::Point> hover;  // relative to the chart's top-left corner

  // Empties both caches; the hover point stays. Owners call it whenever what the chart shows
  // changes, because the caches are keyed by size only.
  void clear() {
    axes.clear();
    elements.clear();
  }
};

}  // namespace chart
