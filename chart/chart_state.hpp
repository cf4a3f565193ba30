#pragma once
// A chart pane's two geometry caches and its hover point; the pane keeps it across views.
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "chart/chart_layout.hpp"
#include "chart/scale/time_scale.hpp"
#include "chart/scale/value_ticks.hpp"
#include "ui/canvas/cache.hpp"

namespace chart {

struct ChartState {
  ui::canvas::Cache axes;          // separators, value axes, time band, crosshair
  ui::canvas::Cache elements;      // candles, bars, lines, markers
  ui::canvas::Cache newest;        // each element's newest item, in a chart that keeps it apart
  std::optional<ui::Point> hover;  // relative to the chart's top-left corner

  // What the axes layer computes apart from the hover point: kept while the crosshair moves,
  // emptied with the caches.
  struct AxesMarks {
    ui::Size size;
    scale::time::TimeMarks time;
    // Each row's ticks with the texts they show (written short where their digits are too wide
    // for the value axis).
    std::vector<scale::floating::TickLabels> rows;
    // Where those texts and the time labels reach, measured once (none where the surface does
    // not measure), and the texts of element tags measured since.
    std::vector<std::vector<std::optional<ui::canvas::TextExtent>>> tick_extents;
    std::vector<std::optional<ui::canvas::TextExtent>> minor_extents, major_extents;
    std::vector<std::pair<std::string, ui::canvas::TextExtent>> tag_extents;
  };
  std::optional<AxesMarks> axes_marks;

  // The layout of the draw that filled the caches: a hover change redraws the axes over it.
  struct LastLayout {
    ui::Size size;
    std::variant<ChartLayout<TimeAxis>, ChartLayout<IndexAxis>> layout;
  };
  std::optional<LastLayout> last_layout;
  // The newest items changed since the caches were filled: the next draw works the layout out
  // again and keeps the other items' drawing only if it stands.
  bool newest_changed = false;

  // Empties the caches; the hover point stays. Owners call it whenever what the chart shows
  // changes, because the caches are keyed by size only.
  void clear() {
    axes.clear();
    elements.clear();
    newest.clear();
    axes_marks.reset();
    last_layout.reset();
    newest_changed = false;
  }
  // Only the newest item of each element changed (the forming candle traded): it and the axes,
  // whose tags follow it, are drawn again; the rest too if the scales have moved.
  void clear_newest() {
    axes.clear();
    newest.clear();
    newest_changed = true;
  }
};

}  // namespace chart
