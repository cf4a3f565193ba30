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

// A pane draws what its list holds, whatever changed the list and without being told: a stream
// candle, candles replaced by a snapshot (here with an older candle's high raised, which moves the
// price scale), a failed snapshot and the next good one. Nothing changed, nothing is derived again.
TEST(CandleChartView, DrawsTheListWhateverChangedIt) {
  ChartPane p;
  auto drawn = p.draw();
  const auto afresh = [&] {
    const std::vector<std::string> caught_up = fixture::drawing_of(drawn.list());
    PaneState fresh = one_minute_chart();
    auto again = fixture::draw<ModuleMessage>(
        [&] {
          return view_module(fresh, p.market.catalogue, p.market.data, false, false, p.theme, {});
        },
        kChartSize);
    return caught_up == fixture::drawing_of(again.list());
  };
  const auto replaced = [&](double high) {
    std::vector<data::Candle> candles;
    for (std::int64_t n = 0; n < 61; ++n)
      candles.push_back(minute(n, 100 + static_cast<double>(n % 5) / 10, n == 20 ? high : 0));
    p.market.set_candles(kChartMarket, data::Interval::OneMinute, std::move(candles));
  };

  p.market.stream_candle(kChartMarket, data::Interval::OneMinute, minute(60, 101));
  drawn.harness->rebuild();
  EXPECT_EQ(p.chart().series->candles.size(), 61u);
  EXPECT_TRUE(afresh());

  replaced(180);
  drawn.harness->rebuild();
  EXPECT_EQ(p.chart().series->candles[20].high, 180);
  EXPECT_TRUE(afresh());

  testing::internal::CaptureStderr();  // the failure is reported
  p.market.data.update(
      {kChartMarket, data::MarketUpdate::Candles{std::unexpected(data::FetchError::request_failed(
                         data::RequestError{data::RequestError::Timeout{}}))}});
  testing::internal::GetCapturedStderr();
  drawn.harness->rebuild();
  replaced(150);
  drawn.harness->rebuild();
  EXPECT_EQ(p.chart().series->candles[20].high, 150);
  EXPECT_TRUE(afresh());

  // Unchanged lists are not read again: a series changed behind the pane's back stays so.
  p.chart().series->candles[20].high = 1;
  drawn.harness->rebuild();
  EXPECT_EQ(p.chart().series->candles[20].high, 1);
}

}  // namespace
}  // namespace visualization
