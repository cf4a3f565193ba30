#include "src/visualization/tick_chart/tick_chart_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "src/visualization/view_module.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace visualization {
namespace {

constexpr data::MarketId kTickMarket{6};
constexpr ui::Size kTickSize{500, 400};

PaneState tick_chart_pane() {
  TickChart chart;
  chart.market = kTickMarket;
  return {std::move(chart)};
}

// A tick chart over `quotes` quotes a second apart with a trade after every third.
struct TickPane {
  fixture::Market market;
  PaneState pane = tick_chart_pane();
  ThemeHandle theme = fixture::default_theme();
  double second = 0;

  explicit TickPane(std::size_t quotes) {
    market.set_trades(kTickMarket, {});
    for (std::size_t i = 0; i < quotes; ++i) {
      quote(100 + static_cast<double>(i % 9) / 100);
      if (i % 3 == 0) trade(100.04 + static_cast<double>(i % 4) / 100);
    }
  }
  void quote(double bid) { market.add_spread(kTickMarket, bid, bid + 0.02, second += 1); }
  void trade(double price) {
    market.data.update({kTickMarket, data::MarketUpdate::NewTrades{
                                         {fixture::trade(price, 2, 1, 0, second + 0.5)}}});
  }
  TickChart& chart() { return std::get<TickChart>(pane.state); }
  fixture::Drawn<ModuleMessage> draw() {
    return fixture::draw<ModuleMessage>(
        [this] {
          return view_module(pane, market.catalogue, market.data, false, false, theme, {});
        },
        kTickSize);
  }
};

// New quotes and trades reach a tick chart through its catch-up: the drawing equals the chart
// merged afresh, also when the lists are trimmed or the quote list is begun again; a quote that
// leaves the best prices as they are takes no tick and redraws nothing.
TEST(TickChartView, CaughtUpDrawsWhatAMergeAfreshDraws) {
  struct Row {
    const char* name;
    std::size_t quotes;
    std::function<void(TickPane&)> change;
    bool kept;  // the chart's drawing is kept
  };
  const Row rows[] = {
      {"a new quote", 50, [](TickPane& p) { p.quote(99.9); }, false},
      {"a trade", 50, [](TickPane& p) { p.trade(100.2); }, false},
      {"an unchanged quote", 50, [](TickPane& p) { p.quote(100 + 49 % 9 / 100.0); }, true},
      {"quotes past the trim limit", data::MarketData::kSpreadLimit,
       [](TickPane& p) {
         p.quote(100.1);
         p.trade(100.3);
         p.quote(100.2);
       },
       false},
      {"the quote list begun again", 50,
       [](TickPane& p) {
         p.market.data.end_spread(kTickMarket);
         p.quote(101);
         p.quote(101.01);
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TickPane p(row.quotes);
    auto drawn = p.draw();
    const auto held = [&] {
      return p.chart().chart_state.elements.draw(p.chart().chart_state.last_layout->size,
                                                 [](ui::canvas::Frame&) {});
    };
    ASSERT_FALSE(p.chart().chart_state.elements.empty());
    const ui::canvas::Geometry before = held();

    row.change(p);
    drawn.harness->rebuild();
    const std::vector<std::string> caught_up = fixture::drawing_of(drawn.list());
    const std::uint64_t ticks = p.chart().tick_count;
    EXPECT_EQ(before.same(held()), row.kept);

    clear_visualization_cache(p.pane);
    drawn.harness->rebuild();
    EXPECT_EQ(caught_up, fixture::drawing_of(drawn.list()));
    EXPECT_EQ(ticks, p.chart().tick_count);
  }
}

// Offline, a tick chart keeps what it drew up to the lost connection and ends there: trades
// that come after the loss (from the stream, or in a snapshot fetched on reconnecting) wait for
// the next quote, which begins the chart's next run. "Loading..." only stands before any data.
TEST(TickChartView, ALostConnectionKeepsWhatWasDrawnUpToIt) {
  const auto loading = [](const fixture::Drawn<ModuleMessage>& drawn) {
    const auto texts = drawn.texts();
    return std::ranges::any_of(texts, [](const auto& t) { return t.text == kLoadingText; });
  };
  {
    TickPane before_any_quote(0);
    before_any_quote.trade(100);
    EXPECT_TRUE(loading(before_any_quote.draw()));
  }
  TickPane p(50);
  auto drawn = p.draw();
  const std::vector<std::string> online = fixture::drawing_of(drawn.list());
  ASSERT_FALSE(loading(drawn));

  p.market.data.end_spreads();
  drawn.harness->rebuild();
  EXPECT_EQ(fixture::drawing_of(drawn.list()), online);

  p.trade(100.5);  // delivered after the loss
  drawn.harness->rebuild();
  EXPECT_EQ(fixture::drawing_of(drawn.list()), online);
  std::vector<data::Trade> refetched = *p.market.data.trades(kTickMarket).loaded();
  refetched.push_back(fixture::trade(100.7, 1, 1, 0, p.second + 2));
  p.market.set_trades(kTickMarket, std::move(refetched));
  drawn.harness->rebuild();
  EXPECT_EQ(fixture::drawing_of(drawn.list()), online);

  p.second += 3;
  p.quote(100.6);
  drawn.harness->rebuild();
  EXPECT_NE(fixture::drawing_of(drawn.list()), online);
  EXPECT_FALSE(loading(drawn));
}

}  // namespace
}  // namespace visualization
