#pragma once
// The two series of a candle chart, derived from a market's candles: the drawn candles (with
// optional outlier clipping and Heikin-Ashi smoothing) and the volume bars; and the pixel widths
// that a zoom level gives.
#include <cstdint>
#include <span>
#include <vector>

#include "data/candle.hpp"
#include "src/visualization/series_records.hpp"

namespace visualization {

struct CandleSeries {
  std::vector<CandleBar> candles;
  std::vector<VolumeBar> volumes;
  // No candle opens before the one ahead of it. The candles keep the order the server sent them
  // in, so only a series found in order may be searched by the chart.
  bool ascending = true;
  void clear() {
    candles.clear();
    volumes.clear();
    ascending = true;
  }
};

struct CandleOptions {
  bool reject_outliers = false;
  bool heikin_ashi = false;
};

// Fills `out` (its storage is reused) from `candles`, oldest first.
void build_candle_series(std::span<const data::Candle> candles, CandleOptions options,
                         CandleSeries& out);

// The candle body width and the gap beside it for a bar width in pixels.
struct BarWidths {
  std::uint8_t body = 1;
  float gap = 0;
};
BarWidths bar_widths(float interval_width);

// The bar width of a "Zoom level" slider position (1 to 100): a multiple of 0.05 in [1, 49].
float zoom_to_bar_width(float x);

}  // namespace visualization
