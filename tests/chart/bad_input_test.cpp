// Hostile series and view parameters: the whole draw ends, never crashes, and draws nothing
// where there is nothing to draw.
#include <gtest/gtest.h>

#include <limits>

#include "tests/chart/recording_surface.hpp"
#include "tests/chart/sample_charts.hpp"
#include "tests/chart/test_values.hpp"

namespace chart {
namespace {

// What a chart is built with besides its series. Each test declares it before the chart, so it is
// destroyed after it and the chart cannot outlive these cells.
struct Cells {
  ChartState state;
  ui::Modifiers modifiers;
  DragState drag;
};

// Draws both layers onto recordings and through the toolkit's caches.
template <class A>
void draw_everything(Chart<A>& chart, ui::Size size) {
  // A size may yield no layout, and then the direct layer calls are skipped. The full draw below
  // runs regardless, so it must cope with such a size by itself.
  if (const auto layout = chart.layout(size)) {
    testing::RecordingSurface axes(size), elements(size);
    chart.draw_axes(axes, *layout);
    chart.draw_elements(elements, *layout);
  }
  // The tick test calls this repeatedly on one chart whose axis it changes in between, so the
  // state is cleared before each full draw.
  chart.state.clear();
  chart.draw({0, 0, size.width, size.height}, {});
}

TEST(BadInput, CandleSeriesWithOddValues) {
  // Zero and the negative values have no finite logarithm, and 5e-324 is the smallest positive
  // double, whose reciprocal overflows to infinity.
  const double odd[] = {kNaN, kInf, -kInf, 0, -5, 1e-300, 1e300, 5e-324};
  for (const double v : odd) {
    for (const bool log : {false, true}) {
      SCOPED_TRACE(::testing::Message() << v << " log " << log);
      samples::CandleSeries series = samples::random_candles(50, 60, 600000);
      // The last candle is odd in all four prices, while candle 20 gets only an odd high, so the
      // draw also meets a candle whose other prices are ordinary.
      series.candles[49] = {600000, v, v, v, v};
      series.candles[20].high = v;
      series.volumes[49].volume = v;
      Cells cells;
      auto chart =
          samples::candle_chart(cells.state, cells.modifiers, cells.drag, series, 60, 8, 0, log);
      draw_everything(chart, {800, 500});
    }
  }
}

TEST(BadInput, ViewParameters) {
  struct Case {
    ui::Size size;
    float zoom;
    std::int32_t offset;
    std::int64_t interval;
  };
  // The smallest 32-bit offset has no positive counterpart, so negating it in 32 bits would
  // overflow. The case with the largest offset changes the interval as well.
  const Case cases[] = {
      {{0, 0}, 8, 0, 60},
      {{30, 30}, 8, 0, 60},
      {{1200, 600}, 8, 100000, 60},
      {{1200, 600}, 8, -100000, 60},
      {{1200, 600}, 8, std::numeric_limits<std::int32_t>::min(), 60},
      {{1200, 600}, 8, std::numeric_limits<std::int32_t>::max(), 604800},
      {{1200, 600}, 0, 0, 60},
      {{1200, 600}, 8, 0, 0},
      {{1200, 600}, 8, 0, -60},
      {{1200, 600}, 1e30f, 0, 60},
      {{1e7, 1e7}, 1, 0, 259200},
      {{1200, 600}, 8, 0, std::numeric_limits<std::int64_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.width << "x" << c.size.height << " zoom " << c.zoom
                                      << " offset " << c.offset << " interval " << c.interval);
    const auto series = samples::random_candles(100, 60, 600000);
    Cells cells;
    auto chart = samples::candle_chart(cells.state, cells.modifiers, cells.drag, series, c.interval,
                                       c.zoom, c.offset);
    draw_everything(chart, c.size);
  }
}

TEST(BadInput, EmptyAndSingleItemSeries) {
  Cells cells;
  const samples::CandleSeries empty;
  auto chart = samples::candle_chart(cells.state, cells.modifiers, cells.drag, empty, 60, 8, 0);
  // No candles give an empty result, while the single candle below is enough for two entries.
  EXPECT_TRUE(chart.draw({0, 0, 800, 500}, {}).empty());

  const auto one = samples::random_candles(1, 60, 600000);
  auto single = samples::candle_chart(cells.state, cells.modifiers, cells.drag, one, 60, 8, 0);
  EXPECT_EQ(single.draw({0, 0, 800, 500}, {}).size(), 2u);

  const samples::TickSeries no_ticks;
  auto ticks = samples::tick_chart(cells.state, cells.modifiers, cells.drag, no_ticks, 0, 0);
  EXPECT_TRUE(ticks.draw({0, 0, 800, 500}, {}).empty());
}

TEST(BadInput, TickSeriesWithOddValuesAndSpacing) {
  for (const std::uint8_t level : {std::uint8_t{0}, std::uint8_t{9}, std::uint8_t{255}}) {
    for (const double v : {kNaN, kInf, -kInf, 0.0, -1e300}) {
      SCOPED_TRACE(::testing::Message() << int(level) << " " << v);
      samples::TickSeries series = samples::random_ticks(300);
      series.ask[150].value = v;
      series.bid.back().value = v;
      // Calling front() on an empty vector is undefined, and the sample may hold no trades.
      if (!series.trades.empty()) series.trades.front().value = v;
      Cells cells;
      auto chart = samples::tick_chart(cells.state, cells.modifiers, cells.drag, series, level, 0);
      draw_everything(chart, {800, 500});
      // The same chart is redrawn with its axis changed in place, so the last draw combines a
      // negative spacing with a far offset.
      chart.axis.spacing = 0;
      draw_everything(chart, {800, 500});
      chart.axis.spacing = -3;
      chart.axis.offset = -1000000;
      draw_everything(chart, {800, 500});
    }
  }
}

}  // namespace
}  // namespace chart
