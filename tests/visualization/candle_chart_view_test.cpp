#include "src/visualization/candle_chart/candle_chart_view.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "src/visualization/view_module.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace visualization {
namespace {

using fixture::candle;

constexpr data::MarketId kChartMarket{5};
constexpr std::int64_t kMinute = 60;
constexpr ui::Size kChartSize{600, 400};

// A candle of minute `n` opening at 100: `close`, and a high and low just beyond the body unless
// given.
data::Candle minute(std::int64_t n, double close, double high = 0, double low = 0,
                    double volume = 1) {
  return candle(n * kMinute, 100, high > 0 ? high : std::max(100.0, close) + 0.5,
                low > 0 ? low : std::min(100.0, close) - 0.5, close, volume);
}

PaneState one_minute_chart() {
  CandleChart chart;
  chart.market = kChartMarket;
  chart.interval = data::Interval::OneMinute;
  chart.interval_width = 8;
  return {std::move(chart)};
}

// A one-minute candle chart over 60 candles, wide enough to show them all, with its cells.
struct ChartPane {
  fixture::Market market;
  PaneState pane = one_minute_chart();
  ThemeHandle theme = fixture::default_theme();

  ChartPane() {
    std::vector<data::Candle> candles;
    for (std::int64_t n = 0; n < 60; ++n)
      candles.push_back(minute(n, 100 + static_cast<double>(n % 5) / 10, 0, 0, 1 + n % 3));
    market.set_candles(kChartMarket, data::Interval::OneMinute, std::move(candles));
  }
  CandleChart& chart() { return std::get<CandleChart>(pane.state); }
  fixture::Drawn<ModuleMessage> draw() {
    return fixture::draw<ModuleMessage>(
        [this] {
          return view_module(pane, market.catalogue, market.data, false, false, theme, {});
        },
        kChartSize);
  }
  // The geometry the cache holds for the chart's size; none when it holds none.
  std::optional<ui::canvas::Geometry> held(ui::canvas::Cache& cache) {
    if (cache.empty()) return std::nullopt;
    return cache.draw(chart().chart_state.last_layout->size, [](ui::canvas::Frame&) {});
  }
};

// The forming candle trades, and the chart catches up from the store: the drawing equals the
// chart built afresh, and the candles that did not change are not drawn again while the scales
// stay where they were (nor is anything when nothing changed). A change that moves the price or
// the volume scale, or the span, draws everything again.
TEST(CandleChartView, CaughtUpDrawsWhatABuildAfreshDraws) {
  struct Row {
    const char* name;
    std::function<void(fixture::Market&)> change;
    bool rest_kept;  // the other candles' drawing is kept
  };
  const auto stream = [](data::Candle c) {
    return [c](fixture::Market& m) { m.stream_candle(kChartMarket, data::Interval::OneMinute, c); };
  };
  const Row rows[] = {
      {"the forming candle trades within the range", stream(minute(59, 100.3, 0, 0, 2)), true},
      {"the same candle again", stream(minute(59, 100 + 0.4, 0, 0, 3)), true},
      {"the forming candle makes a new high", stream(minute(59, 100.2, 130)), false},
      {"the forming candle makes a new low", stream(minute(59, 100.2, 0, 70)), false},
      {"the forming candle's volume tops the row", stream(minute(59, 100.2, 0, 0, 40)), false},
      {"a new candle", stream(minute(60, 100.1)), false},
      {"an older candle corrected", stream(minute(55, 100.1)), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChartPane p;
    auto drawn = p.draw();
    ASSERT_TRUE(p.chart().series);
    const auto before = p.held(p.chart().chart_state.elements);
    ASSERT_TRUE(before);

    row.change(p.market);
    note_market_change(p.pane);
    drawn.harness->rebuild();
    const std::vector<std::string> caught_up = fixture::drawing_of(drawn.list());
    const auto after = p.held(p.chart().chart_state.elements);
    ASSERT_TRUE(after);
    EXPECT_EQ(before->same(*after), row.rest_kept);

    clear_visualization_cache(p.pane);
    drawn.harness->rebuild();
    EXPECT_EQ(caught_up, fixture::drawing_of(drawn.list()));
  }
}

// A series a pane dropped is built again, whatever the pane was told meanwhile; one the pane
// was not told about stays as it was drawn.
TEST(CandleChartView, OnlyAToldPaneCatchesUp) {
  ChartPane p;
  auto drawn = p.draw();
  const std::vector<std::string> first = fixture::drawing_of(drawn.list());
  p.market.stream_candle(kChartMarket, data::Interval::OneMinute, minute(60, 101));
  drawn.harness->rebuild();
  EXPECT_EQ(p.chart().series->candles.size(), 60u);
  EXPECT_EQ(fixture::drawing_of(drawn.list()), first);
  note_market_change(p.pane);
  drawn.harness->rebuild();
  EXPECT_EQ(p.chart().series->candles.size(), 61u);
  EXPECT_FALSE(p.chart().behind);
}

}  // namespace
}  // namespace visualization
