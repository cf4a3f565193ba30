/*
 * Derives the drawn candles and volume bars from a market's candles, and pixel widths from a zoom.
 * Full builds and catch-ups share derive_from, which rewrites the bars from a given index on, so
 * both give the same series. A catch-up compares marks first, then re-derives only the tail the
 * store may have corrected and reports how far the change reaches.
 */
#include "src/visualization/candle_chart/candle_series.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/market_data.hpp"

namespace visualization {

namespace {
constexpr double kOutlierFactor = 10;

// Limits are measured from the body: with open 10 and close 12, a high of 130 exceeds 120 and
// becomes 12, and a low of 0.9 is under 1 and becomes 10.
CandleBar clipped(CandleBar bar) {
  double hi = std::fmax(bar.open, bar.close);
  double lo = std::fmin(bar.open, bar.close);
  if (hi * kOutlierFactor < bar.high) bar.high = hi;
  if (bar.low < lo / kOutlierFactor) bar.low = lo;
  return bar;
}

// Derives the bars from `from` on, writing over what `out` holds there; the bars before `from`
// stay as they are and seed the smoothing.
void derive_from(std::span<const data::Candle> candles, CandleOptions options, std::size_t from,
                 CandleSeries& out) {
  out.candles.resize(candles.size());
  out.volumes.resize(candles.size());
  CandleBar* bars = out.candles.data();
  VolumeBar* volumes = out.volumes.data();
  // With smoothing on, the bar before `from` already holds smoothed values, which is what the
  // recurrence needs. The zeros are never used, as bar 0 seeds itself.
  double previous_open = from > 0 ? bars[from - 1].open : 0;
  double previous_close = from > 0 ? bars[from - 1].close : 0;
  for (std::size_t i = from; i < candles.size(); ++i) {
    const data::Candle& c = candles[i];
    CandleBar bar{c.ot, c.o.value, c.h.value, c.l.value, c.c.value};
    // Clipping comes before smoothing so that an outlier does not enter the averages.
    if (options.reject_outliers) bar = clipped(bar);
    if (options.heikin_ashi) {
      // Computed before bar.open and bar.close are overwritten. A first candle of open 10, high
      // 14, low 8, close 12 gives close 11 and open 11.
      double close = (bar.open + bar.high + bar.low + bar.close) / 4;
      double open = i == 0 ? (bar.open + bar.close) / 2 : (previous_open + previous_close) / 2;
      bar.high = std::fmax(std::fmax(open, bar.high), close);
      bar.low = std::fmin(std::fmin(open, bar.low), close);
      bar.open = open;
      bar.close = close;
      previous_open = open;
      previous_close = close;
    }
    bars[i] = bar;
    // Volume colours follow the raw candles, whatever the candles show.
    bool rising = i == 0 ? c.c.value >= c.o.value : c.c.value >= candles[i - 1].c.value;
    volumes[i] = VolumeBar{c.ot, c.v, rising};
  }
  // A descent before `from` lies in the untouched part and stands. Otherwise the search resumes at
  // `from`, but no lower than 1 since it looks one back; equal times are no descent, and an empty
  // list counts as ascending.
  if (out.first_descent >= from) {
    std::size_t i = std::max<std::size_t>(from, 1);
    while (i < candles.size() && !(candles[i].ot < candles[i - 1].ot)) ++i;
    out.first_descent = std::min(i, candles.size());
  }
  out.ascending = out.first_descent >= candles.size();
}

}  // namespace

void build_candle_series(std::span<const data::Candle> candles, CandleOptions options,
                         CandleSeries& out) {
  out.clear();
  derive_from(candles, options, 0, out);
}

SeriesChange catch_up_candle_series(std::span<const data::Candle> candles, data::ListMark mark,
                                    CandleOptions options, CandleSeries& series) {
  const std::size_t before = series.candles.size();
  if (mark.generation == 0 || !mark.same_front(series.source) || candles.size() < before) {
    build_candle_series(candles, options, series);
    // Set after the build, whose clear() resets the source.
    series.source = mark;
    return SeriesChange::All;
  }
  if (mark == series.source) return SeriesChange::None;
  series.source = mark;
  // Only the newest few can differ from what was derived; keep them to compare.
  const std::size_t from = before > data::MarketData::kCandleCorrectionReach
                               ? before - data::MarketData::kCandleCorrectionReach
                               : 0;
  // The tail is at most kCandleCorrectionReach long, so fixed arrays hold it. It must be copied
  // before derive_from overwrites it.
  std::array<CandleBar, data::MarketData::kCandleCorrectionReach> old_bars;
  std::array<VolumeBar, data::MarketData::kCandleCorrectionReach> old_volumes;
  std::copy(series.candles.begin() + static_cast<std::ptrdiff_t>(from), series.candles.end(),
            old_bars.begin());
  std::copy(series.volumes.begin() + static_cast<std::ptrdiff_t>(from), series.volumes.end(),
            old_volumes.begin());
  derive_from(candles, options, from, series);
  if (candles.size() > before) return SeriesChange::All;
  // `before` stands for "no difference". Of 10 bars, a first difference at 9 is Newest; at 8 it is
  // All, as an older bar changed.
  std::size_t changed = before;
  for (std::size_t i = from; i < before && changed == before; ++i)
    if (!(series.candles[i] == old_bars[i - from]) || !(series.volumes[i] == old_volumes[i - from]))
      changed = i;
  if (changed == before) return SeriesChange::None;
  return changed + 1 == before ? SeriesChange::Newest : SeriesChange::All;
}

// The body is kept odd and, above 1, leaves a gap of at least 1. Width 8 scales to 5.6, rounds to
// 6 and gives body 5, gap 3; width 3.6 gives body 3, gap 0.6, then body 1, gap 2.6.
BarWidths bar_widths(float interval_width) {
  float scaled = interval_width * 0.7f;
  long b = std::isnan(scaled) ? 1 : std::lround(std::clamp(scaled, 1.0f, 255.0f));
  b = std::clamp(b, 1L, 255L);
  long body = b % 2 == 1 ? b : b - 1;
  float gap = interval_width - static_cast<float>(body);
  if (body > 1 && gap < 1) {
    body -= 2;
    gap += 2;
  }
  return BarWidths{static_cast<std::uint8_t>(body), gap};
}

// Each slider step multiplies the width by kBase, whose 99th power is about 49, so 1 gives 1 and
// 100 gives 49. Position 50 gives about 6.86, rounded to 6.85. NaN is replaced first because clamp
// would let it through.
float zoom_to_bar_width(float x) {
  constexpr float kBase = 1.0400943f;
  if (std::isnan(x)) x = 1;
  x = std::clamp(x, 1.0f, 100.0f);
  float w = std::pow(kBase, x - 1);
  w = std::clamp(w, 1.0f, 49.0f);
  return std::round(w * 20) / 20;
}

}  // namespace visualization
