/*
 * Starts a candle chart pane from its saved options and, when its bar width changes, drops
 * everything derived so that the next view pass rebuilds it.
 */
#include "src/visualization/candle_chart/candle_chart.hpp"

namespace visualization {

// Members not copied here keep their defaults: no series, offset 0.
CandleChart CandleChart::from_module(const dashboard::Module::Chart& saved) {
  CandleChart chart;
  chart.market = saved.market;
  chart.interval_width = saved.interval_width;
  chart.interval = saved.interval;
  chart.four_color = saved.four_color;
  chart.scale_type = saved.scale_type;
  chart.reject_outliers = saved.reject_outliers;
  chart.heikin_ashi = saved.heikin_ashi;
  chart.variant = saved.variant;
  return chart;
}

void CandleChart::clear() {
  series.reset();
  chart_state.clear();
}

void CandleChart::set_bar_width(float x) {
  interval_width = zoom_to_bar_width(x);
  clear();
}

}  // namespace visualization
