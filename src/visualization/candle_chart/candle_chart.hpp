#pragma once
// The runtime state of a candle chart pane: the saved options, the zoom and scroll, the derived
// series (absent until the next view pass builds them) and the chart engine's shared state.
#include <cstdint>
#include <optional>

#include "chart/chart_state.hpp"
#include "chart/message.hpp"
#include "data/dashboard/module.hpp"
#include "src/visualization/candle_chart/candle_series.hpp"
#include "src/visualization/kept_series.hpp"
#include "ui/event.hpp"

namespace visualization {

struct CandleChart {
  data::MarketId market;
  chart::ChartState chart_state;  // the engine's two geometry caches and the hover point
  // Derived from the candles of the list marked `series->source`; stale when the store's mark
  // of that list differs.
  KeptSeries<CandleSeries> series;
  float interval_width = 8.0f;
  data::Interval interval = data::Interval::OneDay;
  dashboard::ColorMode four_color = dashboard::ColorMode::TwoColor;
  dashboard::ScaleType scale_type = dashboard::ScaleType::Linear;
  bool reject_outliers = false;
  bool heikin_ashi = false;
  dashboard::ChartStyle variant = dashboard::ChartStyle::Candle;
  std::int32_t offset = 0;
  chart::DragState drag;    // lent to the chart on every view
  ui::Modifiers modifiers;  // the last modifiers the chart saw

  static CandleChart from_module(const dashboard::Module::Chart& saved);
  // Drops the series and clears both geometry caches, so the next view pass rebuilds them.
  void clear();
  // The zoom from the "Zoom level" slider (1 to 100); drops the series.
  void set_bar_width(float x);
};

}  // namespace visualization
