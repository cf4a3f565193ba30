#include "src/visualization/view_module.hpp"

#include <gtest/gtest.h>

#include <map>

#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace visualization {
namespace {

using fixture::f;
using fixture::trade;

constexpr data::MarketId kMarket{7};

struct Pane {
  fixture::Market market;
  PaneState pane;
  bool configuring = false;
  bool focused = false;
  TimeSettings time;
  ThemeHandle theme = fixture::default_theme();

  explicit Pane(PaneState state) : pane(std::move(state)) {}
  fixture::Drawn<ModuleMessage> draw(ui::Size size = {400, 300}) {
    return fixture::draw<ModuleMessage>(
        [this] {
          return view_module(pane, market.catalogue, market.data, configuring, focused, theme,
                             time);
        },
        size);
  }
  std::vector<std::string> texts(ui::Size size = {400, 300}) {
    std::vector<std::string> out;
    for (const auto& t : draw(size).texts()) out.push_back(t.text);
    return out;
  }
};

PaneState chart_pane() {
  CandleChart chart;
  chart.market = kMarket;
  return {std::move(chart)};
}
PaneState tick_pane() {
  TickChart chart;
  chart.market = kMarket;
  return {std::move(chart)};
}

std::vector<PaneState> market_kinds() {
  return {chart_pane(),
          {PaneState::OrderBook{kMarket}},
          tick_pane(),
          {PaneState::Summary{kMarket, {}}},
          {PaneState::Ticker{kMarket}},
          {PaneState::TimeSales{kMarket}}};
}

TEST(ViewModule, MarketsWithoutDataShowLoading) {
  for (PaneState& state : market_kinds()) {
    SCOPED_TRACE(static_cast<int>(state.kind()));
    Pane p(std::move(state));
    p.market.add_catalogue(kMarket, "X", "a", "b", "AB");
    EXPECT_EQ(p.texts(), std::vector<std::string>{"Loading..."});
  }
}

TEST(ViewModule, FailedDataShowsTheErrorButTheTickChartKeepsLoading) {
  for (PaneState& state : market_kinds()) {
    const ModuleKind kind = state.kind();
    SCOPED_TRACE(static_cast<int>(kind));
    Pane p(std::move(state));
    p.market.add_catalogue(kMarket, "X", "a", "b", "AB");
    p.market.add_spread(kMarket, 1, 2, 1);
    p.market.fail_all(kMarket);
    const char* expected =
        kind == ModuleKind::TickChart ? "Loading..." : "An unexpected error occurred...";
    EXPECT_EQ(p.texts(), std::vector<std::string>{expected});
  }
}

TEST(ViewModule, SummaryChecksTheCatalogueFirstThenEachLoadable) {
  Pane p({PaneState::Summary{kMarket, {}}});
  fixture::fill_demo_market(p.market, kMarket, 5, 5, 5, 100, 3);
  EXPECT_EQ(p.texts(), std::vector<std::string>{"Loading..."});  // not in the catalogue
  p.market.add_catalogue(kMarket, "X", "a", "b", "AB");
  EXPECT_GT(p.texts().size(), 5u);
  p.market.data.update(
      {kMarket, data::MarketUpdate::Liquidity{std::unexpected(
                    data::FetchError::request_failed({data::RequestError::Timeout{}}))}});
  EXPECT_EQ(p.texts(), std::vector<std::string>{"An unexpected error occurred..."});
}

TEST(ViewModule, EmptyPaneByConfigureModeAndFocus) {
  struct Row {
    bool configuring, focused;
    std::vector<std::string> texts;
  };
  const Row rows[] = {{false, false, {"This module is empty", "Configure"}},
                      {false, true, {"This module is empty", "Configure"}},
                      {true, false, {"This module is empty", "Configure"}},
                      {true, true, {"Configure this module →"}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.configuring << row.focused);
    Pane p({PaneState::Empty{}});
    p.configuring = row.configuring;
    p.focused = row.focused;
    EXPECT_EQ(p.texts(), row.texts);
  }
}

TEST(ViewModule, ConfigureButtonEmitsConfigure) {
  Pane p({PaneState::Empty{}});
  auto drawn = p.draw();
  auto button = ui::test::buttons(drawn.harness->tree());
  ASSERT_EQ(button.size(), 1u);
  ui::Point at = button[0].bounds.center();
  drawn.harness->press(at);
  auto messages = drawn.harness->release(at);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], ModuleMessage{ModuleMessage::Configure{}});
}

// Over pane sizes from tiny up, the empty pane's button is drawn whole inside the pane, its label
// inside its box and on one line, or not at all; with room for it, it is there.
TEST(ViewModule, EmptyPaneDrawsConfigureWholeOrNotAtAll) {
  ui::typeset::Engine& engine = fixture::text_engine();
  const float widths[] = {40, 60, 80, 100, 140, 400};
  const float heights[] = {30, 50, 70, 90, 110, 300};
  for (const float width : widths) {
    for (const float height : heights) {
      SCOPED_TRACE(testing::Message() << width << " x " << height);
      Pane p({PaneState::Empty{}});
      auto drawn = p.draw({width, height});
      const auto buttons = drawn.harness->all_buttons();
      if ((width >= 140 && height >= 300) || (width >= 400 && height >= 110)) {
        EXPECT_EQ(buttons.size(), 1U);
      }
      for (const auto& b : buttons) {
        EXPECT_TRUE(ui::test::lies_within(b.bounds, {0, 0, width, height}));
        const auto label = drawn.harness->find_text("Configure");
        ASSERT_TRUE(label);
        EXPECT_TRUE(ui::test::lies_within(ui::test::drawn_extent(engine, *label), b.bounds));
        EXPECT_LE(ui::test::widest_word(engine, *label), label->bounds.width);
        EXPECT_EQ(drawn.harness->click(b.bounds.center()).size(), 1U);
      }
      if (buttons.empty()) {
        EXPECT_FALSE(drawn.harness->find_text("Configure"));
      }
    }
  }
}

TEST(ViewModule, TickerValuesSizesAndColours) {
  struct Row {
    const char* name;
    std::vector<data::Trade> trades;
    double change;
    float scale;
    bool spread;
    std::vector<std::string> texts;
    std::vector<float> sizes;
    std::size_t change_color;
  };
  const Row rows[] = {
      {"no trades", {}, 0, 1, false, {"-", "0.00%"}, {30, 20}, 11},
      {"small price",
       {trade(0.000123, 6, 1, 0, 1)},
       -0.0123,
       1,
       false,
       {"0.0001230", "-1.23%"},
       {30, 20},
       14},
      {"large price, scaled, with spread",
       {trade(43210.5, 1, 1, 0, 1)},
       0.05,
       2.5f,
       true,
       {"43,210.50", "+5.00%", "99.50", "100.50"},
       {75, 50, 40, 40},
       11},
      {"NaN change is red",
       {trade(432.5, 1, 1, 0, 1)},
       std::nan(""),
       1,
       false,
       {"432.50", "NaN%"},
       {30, 20},
       14},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Pane p({PaneState::Ticker{kMarket, row.scale, true}});
    p.market.set_trades(kMarket, row.trades);
    p.market.set_summary(kMarket, f(1, 0), f(1, 0), f(1, 0), f(row.change, 4), f(0, 0), 0, 0);
    if (row.spread) p.market.add_spread(kMarket, 99.5, 100.5, 1);
    auto texts = p.draw().texts();
    ASSERT_EQ(texts.size(), row.texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].text, row.texts[i]);
      EXPECT_FLOAT_EQ(texts[i].size, row.sizes[i]);
    }
    EXPECT_EQ(texts[1].color, (*p.theme.palette)[row.change_color]);
  }
}

// Lowest to highest: the ticker's three lines in a narrow pane, at its own scale and a larger one.
TEST(ViewModule, TickerNumbersStayOnOneLineInNarrowPanes) {
  struct Row {
    double price;
    std::uint8_t precision;
    float scale;
  };
  const Row rows[] = {{41021.8, 1, 1}, {0.000123, 6, 1}, {123456789.25, 2, 1}, {41021.8, 1, 2.5f}};
  const float widths[] = {40, 60, 90, 120, 160, 200, 260, 340};
  for (const Row& row : rows) {
    Pane p({PaneState::Ticker{kMarket, row.scale, true}});
    p.market.set_trades(kMarket, {trade(row.price, row.precision, 1, 0, 1)});
    p.market.set_summary(kMarket, f(1, 0), f(1, 0), f(1, 0), f(-0.0123, 4), f(0, 0), 0, 0);
    p.market.add_spread(kMarket, row.price - 1, row.price + 1, 1);
    std::map<std::string, float> line_height;
    for (const auto& t : p.draw({2000, 600}).texts()) line_height[t.text] = t.bounds.height;
    ASSERT_EQ(line_height.size(), 4u);
    for (float width : widths) {
      SCOPED_TRACE(testing::Message()
                   << row.price << " at scale " << row.scale << ", " << width << " px");
      auto drawn = p.draw({width, 600});
      const auto texts = drawn.texts();
      ASSERT_GE(texts.size(), 3u);  // an ask that starts past the edge is left out
      for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(t.bounds.height, line_height[t.text]);  // one line, as in a wide pane
        EXPECT_GE(t.bounds.x, 0);  // a number too wide starts at the left and runs off the right
      }
      const auto boxes = drawn.drawn();
      for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
          const ui::Rectangle shared = boxes[i].box.intersection(boxes[j].box);
          EXPECT_FALSE(shared.width > 0 && shared.height > 0)
              << boxes[i].text << " over " << boxes[j].text;
        }
    }
  }
}

TEST(ViewModule, TextPaneAndUnsupportedModule) {
  Pane empty({PaneState::Text{"", 3, false}});
  empty.focused = true;
  auto focused = empty.draw().texts();
  ASSERT_EQ(focused.size(), 1u);
  EXPECT_EQ(focused[0].text, "This text module is empty...");
  EXPECT_FLOAT_EQ(focused[0].size, 20);
  empty.focused = false;
  EXPECT_TRUE(empty.texts().empty());

  Pane scaled({PaneState::Text{"Notes", 1.5f, false}});
  EXPECT_FLOAT_EQ(scaled.draw().texts()[0].size, 30);

  Pane unknown({PaneState::Unknown{nlohmann::json::object({{"Future", 1}})}});
  EXPECT_EQ(unknown.texts(),
            std::vector<std::string>{"This module is not supported in this version."});
}

TEST(ViewModule, ChartSeriesAreKeptUntilCleared) {
  Pane p(chart_pane());
  p.market.set_candles(kMarket, data::Interval::OneDay,
                       {fixture::candle(0, 10, 12, 9, 11), fixture::candle(86400, 11, 13, 10, 12)});
  auto drawn = p.draw();
  auto& chart = std::get<CandleChart>(p.pane.state);
  ASSERT_TRUE(chart.series);
  EXPECT_EQ(chart.series->candles.size(), 2u);
  EXPECT_FALSE(chart.chart_state.elements.empty());
  // New candles without a clear: the kept series is drawn.
  p.market.set_candles(kMarket, data::Interval::OneDay, {fixture::candle(0, 10, 12, 9, 11)});
  drawn.harness->rebuild();
  EXPECT_EQ(chart.series->candles.size(), 2u);
  clear_visualization_cache(p.pane);
  EXPECT_FALSE(chart.series);
  EXPECT_TRUE(chart.chart_state.elements.empty());
  EXPECT_TRUE(chart.chart_state.axes.empty());
  drawn.harness->rebuild();
  EXPECT_EQ(chart.series->candles.size(), 1u);
  // An interval without a list is an empty chart, not a placeholder.
  chart.interval = data::Interval::OneWeek;
  clear_visualization_cache(p.pane);
  drawn.harness->rebuild();
  EXPECT_TRUE(chart.series->candles.empty());
  EXPECT_TRUE(drawn.texts().empty());
}

TEST(ViewModule, TickSeriesAreKeptUntilCleared) {
  Pane p(tick_pane());
  p.market.add_spread(kMarket, 100, 101, 1);
  p.market.set_trades(kMarket, {trade(100.5, 1, 1, 0, 2)});
  auto drawn = p.draw();
  auto& chart = std::get<TickChart>(p.pane.state);
  ASSERT_TRUE(chart.series);
  EXPECT_EQ(chart.tick_count, 2u);
  p.market.add_spread(kMarket, 100, 102, 3);
  drawn.harness->rebuild();
  EXPECT_EQ(chart.tick_count, 2u);
  clear_visualization_cache(p.pane);
  EXPECT_FALSE(chart.series);
  drawn.harness->rebuild();
  EXPECT_EQ(chart.tick_count, 3u);
}

TEST(ViewModule, ClearingLeavesOtherKindsAlone) {
  for (PaneState state : {PaneState{PaneState::OrderBook{kMarket}}, PaneState{PaneState::Text{"a"}},
                          PaneState{PaneState::Empty{}}}) {
    const ModuleKind kind = state.kind();
    clear_visualization_cache(state);
    EXPECT_EQ(state.kind(), kind);
  }
}

TEST(PaneState, FromModuleKeepsKindsAndCutsWatchLists) {
  dashboard::Module::WatchList list;
  for (std::uint64_t i = 0; i < 60; ++i) list.markets.push_back({i});
  auto watch = PaneState::from_module({list});
  EXPECT_EQ(watch.kind(), ModuleKind::WatchList);
  EXPECT_EQ(std::get<PaneState::WatchList>(watch.state).markets.size(), 50u);
  EXPECT_EQ(PaneState::from_module({dashboard::Module::Ticker{kMarket}}).kind(),
            ModuleKind::Ticker);
  EXPECT_EQ(PaneState::from_module({dashboard::Module::Summary{kMarket}}).kind(),
            ModuleKind::Summary);
  dashboard::Module::TickChart tick{kMarket};
  tick.spacing = 200;
  auto tick_state = PaneState::from_module({tick});
  EXPECT_EQ(std::get<TickChart>(tick_state.state).spacing, 9);
}

}  // namespace
}  // namespace visualization
