#pragma once
// The runtime state of a tick chart pane: the saved options, the scroll, the merged series with
// the number of tick positions they use (absent until the next view pass builds them) and the
// chart engine's shared state.
#include <cstdint>
#include <optional>

#include "chart/chart_state.hpp"
#include "chart/message.hpp"
#include "data/dashboard/module.hpp"
#include "src/visualization/kept_series.hpp"
#include "src/visualization/tick_chart/tick_series.hpp"
#include "ui/event.hpp"

namespace visualization {

struct TickChart {
  data::MarketId market;
  chart::ChartState chart_state;  // the engine's two geometry caches and the hover point
  // Merged from the lists marked in the series; stale when the store's marks of them differ.
  KeptSeries<TickSeries> series;
  std::uint64_t tick_count = 0;
  std::int32_t offset = 0;
  dashboard::DrawMode draw_mode = dashboard::DrawMode::MarkersOnly;
  std::uint8_t spacing = 3;  // pixels between two ticks, minus one; 0 to 9
  dashboard::SpreadMode spread_mode = dashboard::SpreadMode::Amount;
  chart::DragState drag;    // lent to the chart on every view
  ui::Modifiers modifiers;  // the last modifiers the chart saw

  static TickChart from_module(const dashboard::Module::TickChart& saved);
  // Drops the series and clears both geometry caches, so the next view pass rebuilds them.
  void clear();
};

}  // namespace visualization
