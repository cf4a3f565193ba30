/*
 * Makes random price series and assembles them into two-row charts: candles over volume on a time
 * axis, or ask, bid and trade ticks over amounts on an index axis. A series from random_candles or
 * random_ticks is passed to candle_chart or tick_chart along with the caller's ChartState,
 * modifiers and DragState. Both builders start from styled, which leaves the rows empty, then fill
 * and append the larger row before the smaller. The generators share no state, since each call
 * seeds its own engine.
 */
#pragma once
// Candle and tick charts built the way the panes build them, over synthetic series; shared by
// the tests, the benchmarks, the fuzz target and the gallery.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "chart/chart.hpp"
#include "chart/elements/bar_element.hpp"
#include "chart/elements/candle_element.hpp"
#include "chart/elements/tick_elements.hpp"

namespace chart::samples {

struct Palette {
  Color background = Color::rgb8(0x16, 0x1a, 0x22);
  Color lines = Color::rgb8(0x3a, 0x42, 0x50);
  Color text = Color::rgb8(0xc8, 0xcf, 0xda);
  Color rising = Color::rgb8(0x26, 0xa6, 0x7a);
  Color rising_fill = Color::rgb8(0x26, 0xa6, 0x7a, 0.35f);
  Color falling = Color::rgb8(0xe0, 0x4a, 0x4a);
  Color falling_fill = Color::rgb8(0xe0, 0x4a, 0x4a);
  Color marker = Color::rgb8(0xf0, 0xb4, 0x29);
  Color marker_fill = Color::rgb8(0xf0, 0xb4, 0x29, 0.5f);
};

// A chart in the palette's colours, focused, with the fonts the panes pass; rows follow.
template <class A>
Chart<A> styled(ChartState& state, ui::Modifiers& modifiers, DragState& drag, A axis,
                std::uint64_t item_count, std::int32_t offset, const Palette& p) {
  return Chart<A>{.state = state,
                  .rows = {},
                  .axis = axis,
                  .font = ui::Font::DEFAULT,
                  .time_font = ui::Font{"DM Sans Regular"},
                  .background = p.background,
                  .line_color = p.lines,
                  .text_color = p.text,
                  .border = false,
                  .item_count = item_count,
                  .modifiers = modifiers,
                  .drag = drag,
                  .offset = offset,
                  .focused = true};
}

// Both vectors have one entry per candle, with the same time at the same position.
struct CandleSeries {
  std::vector<CandleBar> candles;
  std::vector<VolumeBar> volumes;
};

// A random walk of `count` candles of `interval` seconds ending at `last`.
inline CandleSeries random_candles(std::size_t count, std::int64_t interval, std::int64_t last,
                                   unsigned seed = 7) {
  std::mt19937 random(seed);
  std::normal_distribution<double> step(0, 0.004);
  // The rate of 400 gives a mean wick of 1/400, or 0.25% of the price; the draws are never
  // negative, so high is at least both open and close.
  std::exponential_distribution<double> wick(400);
  std::lognormal_distribution<double> volume(3, 0.6);
  CandleSeries out;
  out.candles.reserve(count);
  out.volumes.reserve(count);
  double price = 42000;
  for (std::size_t i = 0; i < count; ++i) {
    const double open = price;
    const double close = open * (1 + step(random));
    const double high = std::fmax(open, close) * (1 + wick(random));
    const double low = std::fmin(open, close) * (1 - wick(random));
    // Counts back from the end so that the newest candle falls exactly on last: with count 3,
    // interval 60 and last 600 the times are 480, 540 and 600.
    const std::int64_t time = last - static_cast<std::int64_t>(count - 1 - i) * interval;
    out.candles.push_back({time, open, high, low, close});
    // The first candle has no previous close and uses its own open. Each later candle opens at the
    // previous close, so both tests mean the same here.
    const bool rising = i == 0 ? close >= open : close >= out.candles[i - 1].close;
    out.volumes.push_back({time, volume(random), rising});
    price = close;
  }
  return out;
}

// The body width and gap the candle pane derives from its bar spacing.
struct Bars {
  std::uint8_t body = 1;
  float gap = 0;
};
inline Bars bars_for(float zoom) {
  // A NaN zoom gives the narrowest body rather than an undefined conversion.
  const float b = std::isnan(zoom) ? 1.0f : std::clamp(std::round(zoom * 0.7f), 1.0f, 255.0f);
  // An even width drops by one, so 2 becomes 1 and the body stays odd; zoom 10 gives body 7 and
  // gap 3. The clamp to 255 above keeps the result within uint8_t.
  int body = static_cast<int>(b);
  body = body % 2 == 1 ? body : body - 1;
  float gap = zoom - static_cast<float>(body);
  // Bodies wider than one pixel need a gap of at least one: zoom 3.6 first gives body 3 and gap
  // 0.6, then body 1 and gap 2.6. The gap gains what the body loses, so the two still add up to
  // zoom.
  if (body > 1 && gap < 1) {
    body -= 2;
    gap += 2;
  }
  return {static_cast<std::uint8_t>(body), gap};
}

inline Chart<TimeAxis> candle_chart(ChartState& state, ui::Modifiers& modifiers, DragState& drag,
                                    const CandleSeries& series, std::int64_t interval, float zoom,
                                    std::int32_t offset, bool logarithmic = false,
                                    const Palette& p = {}) {
  const Bars bars = bars_for(zoom);
  auto chart = styled<TimeAxis>(state, modifiers, drag,
                                {.interval = interval,
                                 .shift = 0,
                                 .body_width = static_cast<float>(bars.body),
                                 .gap = bars.gap,
                                 .offset = offset,
                                 .time_offset = 0},
                                series.candles.size(), offset, p);
  chart.zoom = zoom;
  Row<TimeAxis> price;
  price.height.value = RowHeight::Portion{4};
  price.max_padding = 20;
  price.logarithmic = logarithmic;
  // The samples are made in time order, as the panes' builders find their series.
  price.elements.push_back(std::make_unique<CandleElement>(
      Series<CandleBar>(series.candles, true),
      CandleColors{CandleColors::TwoColor{{p.rising, std::nullopt}, {p.falling, p.falling_fill}}},
      ChartStyle::Candle, bars.body));
  Row<TimeAxis> volume;
  volume.height.value = RowHeight::Portion{1};
  volume.max_padding = 1;
  volume.elements.push_back(std::make_unique<BarElement<TimeAxis>>(
      Series<VolumeBar>(series.volumes, true), 0.0, std::nullopt,
      BarColors{BarColors::Rising{{p.rising, p.rising_fill}, {p.falling, p.falling_fill}}},
      bars.body));
  chart.rows.push_back(std::move(price));
  chart.rows.push_back(std::move(volume));
  return chart;
}

struct TickSeries {
  std::vector<TickPoint> ask, bid, trades;
  std::vector<TickBar> amounts;
};

inline TickSeries random_ticks(std::size_t count, unsigned seed = 11) {
  std::mt19937 random(seed);
  std::normal_distribution<double> step(0, 0.6);
  std::uniform_int_distribution<int> kind(0, 3);
  std::lognormal_distribution<double> amount(-1, 1);
  TickSeries out;
  double mid = 42000, spread = 2;
  const TickTime start{std::chrono::seconds(1'700'000'000)};
  for (std::uint64_t i = 0; i < count; ++i) {
    const TickTime time = start + std::chrono::milliseconds(250 * i);
    // One tick in four on average is a trade. It leaves mid and spread alone, so the trade price
    // equals the ask or bid stored below for the same index.
    if (kind(random) == 0) {
      const bool buy = kind(random) % 2 == 0;
      const double price = buy ? mid + spread / 2 : mid - spread / 2;
      out.trades.push_back({i, time, price});
      out.amounts.push_back({i, time, amount(random), true});
    } else {
      mid += step(random);
      // The floor of 0.5 keeps the ask above the bid however the random steps fall.
      spread = std::fmax(0.5, spread + step(random) * 0.3);
    }
    // Quotes are added on trade ticks too, so ask and bid have no index gaps while trades and
    // amounts do.
    out.ask.push_back({i, time, mid + spread / 2});
    out.bid.push_back({i, time, mid - spread / 2});
  }
  return out;
}

inline Chart<IndexAxis> tick_chart(ChartState& state, ui::Modifiers& modifiers, DragState& drag,
                                   const TickSeries& series, std::uint8_t spacing_level,
                                   std::int32_t offset, const Palette& p = {}) {
  // Level 0 means a spacing of 1; the sum is done in int, so level 255 gives 256 and does not
  // wrap. The item count comes from the last ask index, and the empty check must come first
  // because back() on an empty vector is undefined.
  auto chart = styled<IndexAxis>(
      state, modifiers, drag,
      {.shift = 0, .spacing = static_cast<float>(spacing_level + 1), .offset = offset},
      series.ask.empty() ? 0 : series.ask.back().index + 1, offset, p);
  chart.spacing_level = spacing_level;
  Row<IndexAxis> main;
  main.height.value = RowHeight::Portion{4};
  main.max_padding = 50;
  // Tick positions are handed out in order.
  main.elements.push_back(
      std::make_unique<LineElement>(Series<TickPoint>(series.ask, true), p.falling, true));
  main.elements.push_back(
      std::make_unique<LineElement>(Series<TickPoint>(series.bid, true), p.rising, true));
  main.elements.push_back(std::make_unique<MarkerElement>(Series<TickPoint>(series.trades, true),
                                                          p.marker, 6.0f, false));
  Row<IndexAxis> amounts;
  amounts.height.value = RowHeight::Portion{1};
  amounts.max_padding = 1;
  amounts.elements.push_back(std::make_unique<BarElement<IndexAxis>>(
      Series<TickBar>(series.amounts, true), 0.0, std::nullopt,
      BarColors{BarColors::Single{{p.marker, p.marker_fill}}}, 1));
  chart.rows.push_back(std::move(main));
  chart.rows.push_back(std::move(amounts));
  return chart;
}

}  // namespace chart::samples
