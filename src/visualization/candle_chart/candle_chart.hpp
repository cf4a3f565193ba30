#pragma once
// The runtime state of a candle chart pane: the saved options, the zoom and scroll, the derived
// series (absent until the next view pass builds them) and the chart engine's shared state.
#include <cstdint>
#include <optional>

#include "data/dashboard/module.hpp"
#include "src/visualization/candle_chart/candle_series.hpp"

namespace visualization {

struct CandleChart {
  data::MarketId market;
  std::optional<CandleSeries> series;
  float interval_width = 8.0f;
  data::Interval interval = data::Interval::OneDay;
  dashboard::ColorMode four_color = dashboard::ColorMode::TwoColor;
  dashboard::ScaleType scale_type = dashboard::ScaleType::Linear;
  bool reject_outliers = false;
  bool heikin_ashi = false;
  dashboard::ChartStyle variant = dashboard::ChartStyle::Candle;
  std::int32_t offset = 0;

  static CandleChart from_module(const dashboard::Module::Chart& saved);
  // Drops what was derived from market data, so the next view pass rebuilds it.
  void clear();
  // The zoom from the "Zoom level" slider (1 to 100); drops the series.
  void set_bar_width(float x);
};

}  // namespace visualization
