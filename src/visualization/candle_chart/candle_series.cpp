#include "src/visualization/candle_chart/candle_series.hpp"

#include <algorithm>
#include <cmath>

namespace visualization {

namespace {
constexpr double kOutlierFactor = 10;

CandleBar clipped(CandleBar bar) {
  double hi = std::fmax(bar.open, bar.close);
  double lo = std::fmin(bar.open, bar.close);
  if (hi * kOutlierFactor < bar.high) bar.high = hi;
  if (bar.low < lo / kOutlierFactor) bar.low = lo;
  return bar;
}
}  // namespace

void build_candle_series(std::span<const data::Candle> candles, CandleOptions options,
                         CandleSeries& out) {
  out.clear();
  out.candles.reserve(candles.size());
  out.volumes.reserve(candles.size());
  double previous_open = 0, previous_close = 0;
  for (std::size_t i = 0; i < candles.size(); ++i) {
    const data::Candle& c = candles[i];
    CandleBar bar{c.ot, c.o.value, c.h.value, c.l.value, c.c.value};
    if (options.reject_outliers) bar = clipped(bar);
    if (options.heikin_ashi) {
      double close = (bar.open + bar.high + bar.low + bar.close) / 4;
      double open = i == 0 ? (bar.open + bar.close) / 2 : (previous_open + previous_close) / 2;
      bar.high = std::fmax(std::fmax(open, bar.high), close);
      bar.low = std::fmin(std::fmin(open, bar.low), close);
      bar.open = open;
      bar.close = close;
      previous_open = open;
      previous_close = close;
    }
    if (i > 0 && c.ot < candles[i - 1].ot) out.ascending = false;
    out.candles.push_back(bar);
    // Volume colours follow the raw candles, whatever the candles show.
    bool rising = i == 0 ? c.c.value >= c.o.value : c.c.value >= candles[i - 1].c.value;
    out.volumes.push_back(VolumeBar{c.ot, c.v, rising});
  }
}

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

float zoom_to_bar_width(float x) {
  constexpr float kBase = 1.0400943f;
  if (std::isnan(x)) x = 1;
  x = std::clamp(x, 1.0f, 100.0f);
  float w = std::pow(kBase, x - 1);
  w = std::clamp(w, 1.0f, 49.0f);
  return std::round(w * 20) / 20;
}

}  // namespace visualization
