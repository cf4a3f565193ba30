#pragma once
// The two series of a candle chart, derived from a market's candles: the drawn candles (with
// optional outlier clipping and Heikin-Ashi smoothing) and the volume bars; and the pixel widths
// that a zoom level gives.
#include <cstdint>
#include <span>
#include <vector>

#include "data/candle.hpp"
#include "data/list_mark.hpp"
#include "src/visualization/series_records.hpp"

namespace visualization {

struct CandleSeries {
  std::vector<CandleBar> candles;
  std::vector<VolumeBar> volumes;
  // No candle opens before the one ahead of it. The candles keep the order the server sent them
  // in, so only a series found in order may be searched by the chart.
  bool ascending = true;
  // The first candle that opens before the one ahead of it; the size when none does.
  std::size_t first_descent = 0;
  // The store's mark of the list the series was derived from.
  data::ListMark source;
  void clear() {
    candles.clear();
    volumes.clear();
    ascending = true;
    first_descent = 0;
    source = {};
  }
};

struct CandleOptions {
  bool reject_outliers = false;
  bool heikin_ashi = false;
};

// Fills `out` (its storage is reused) from `candles`, oldest first.
void build_candle_series(std::span<const data::Candle> candles, CandleOptions options,
                         CandleSeries& out);

// What catching a series up with its list changed in it.
enum class SeriesChange : std::uint8_t {
  None,    // nothing: what was drawn from it stands
  Newest,  // the newest bar alone (the forming candle traded)
  All,     // more: bars were added, dropped, corrected or the list replaced
};

// Brings `series`, built from an earlier state of the list `candles` (marked `mark` by the
// store), up to date: a list whose mark is the one the series was derived at is not read at all;
// one of the same generation with nothing more dropped is only re-derived where the store may
// have changed it (see MarketData::kCandleCorrectionReach); any other list is built afresh. The
// series then equals what build_candle_series makes of `candles`.
SeriesChange catch_up_candle_series(std::span<const data::Candle> candles, data::ListMark mark,
                                    CandleOptions options, CandleSeries& series);

// The candle body width and the gap beside it for a bar width in pixels.
struct BarWidths {
  std::uint8_t body = 1;
  float gap = 0;
};
BarWidths bar_widths(float interval_width);

// The bar width of a "Zoom level" slider position (1 to 100): a multiple of 0.05 in [1, 49].
float zoom_to_bar_width(float x);

}  // namespace visualization
