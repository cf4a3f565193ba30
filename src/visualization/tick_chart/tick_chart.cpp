/*
 * Sets up a tick chart pane from its saved options and drops its derived data.
 */
#include "src/visualization/tick_chart/tick_chart.hpp"

#include <algorithm>

namespace visualization {

namespace {
constexpr std::uint8_t kMostSpacing = 9;
}

TickChart TickChart::from_module(const dashboard::Module::TickChart& saved) {
  TickChart chart;
  chart.market = saved.market;
  chart.draw_mode = saved.draw_mode;
  // A saved 12 becomes 9; 0 stays 0.
  chart.spacing = std::min(saved.spacing, kMostSpacing);
  chart.spread_mode = saved.spread_mode;
  return chart;
}

void TickChart::clear() {
  series.reset();
  chart_state.clear();
}

}  // namespace visualization
