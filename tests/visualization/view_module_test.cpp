#include "src/visualization/view_module.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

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

// A bid and an ask one tick apart read apart: each in the decimals the service wrote it with, and
// never fewer than a price of its size gets.
TEST(ViewModule, TickerQuotesKeepTheirOwnDecimals) {
  struct Row {
    double bid, ask;
    std::uint8_t precision;
    std::string bid_text, ask_text;
  };
  const Row rows[] = {
      {5.841, 5.842, 3, "5.841", "5.842"},
      {1.0712, 1.0713, 4, "1.0712", "1.0713"},
      {18.41, 18.42, 2, "18.41", "18.42"},
      {41021.7, 41021.8, 1, "41,021.70", "41,021.80"},
      {0.000123, 0.000124, 6, "0.0001230", "0.0001240"},
      {0.00001234, 0.00001236, 8, "0.00001234", "0.00001236"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bid_text);
    Pane p({PaneState::Ticker{kMarket, 1, true}});
    p.market.set_trades(kMarket, {trade(row.bid, row.precision, 1, 0, 1)});
    p.market.set_summary(kMarket, f(1, 0), f(1, 0), f(1, 0), f(0.01, 4), f(0, 0), 0, 0);
    p.market.add_spread(kMarket, row.bid, row.ask, 1, row.precision);
    const auto texts = p.texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], row.bid_text);
    EXPECT_EQ(texts[3], row.ask_text);
  }
}

// The last price agrees with the quotes beside it and the trades below it: the ticker and the
// summary write it in the decimals it came with, never fewer than a price of its size gets, and
// the summary its range's ends as well.
TEST(ViewModule, PricesKeepTheirOwnDecimals) {
  struct Row {
    double price;
    std::uint8_t precision;
    std::string text;
  };
  const Row rows[] = {{5.80974, 5, "5.80974"},    {5.82892, 5, "5.82892"},
                      {41021.7, 1, "41,021.70"},  {1.0712, 4, "1.0712"},
                      {0.000123, 6, "0.0001230"}, {0.00001234, 8, "0.00001234"},
                      {2345.125, 3, "2,345.125"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Pane ticker({PaneState::Ticker{kMarket, 1, false}});
    ticker.market.set_trades(kMarket, {trade(row.price, row.precision, 1, 0, 1)});
    ticker.market.set_summary(kMarket, f(1, 0), f(1, 0), f(1, 0), f(0.01, 4), f(0, 0), 0, 0);
    EXPECT_EQ(ticker.texts().at(0), row.text);

    Pane summary({PaneState::Summary{kMarket, {}}});
    fixture::fill_demo_market(summary.market, kMarket, 5, 5, 5, row.price, 3);
    summary.market.add_catalogue(kMarket, "X", "a", "b", "AB");
    summary.market.set_summary(kMarket, f(row.price, row.precision), f(row.price, row.precision),
                               f(row.price, row.precision), f(0.01, 4), f(0, 0), 0, 0);
    EXPECT_THAT(summary.texts({600, 300}), ::testing::Contains(row.text));
  }
  // The summary's range ends beside it read apart as they do in the trades: "5.81" at both ends
  // of a range from 5.80974 to 5.81014 would read as no range at all.
  Pane summary({PaneState::Summary{kMarket, {}}});
  fixture::fill_demo_market(summary.market, kMarket, 5, 5, 5, 5.8, 3);
  summary.market.add_catalogue(kMarket, "X", "a", "b", "AB");
  summary.market.set_summary(kMarket, f(5.80992, 5), f(5.80974, 5), f(5.81014, 5), f(0.01, 4),
                             f(0, 0), 0, 0);
  EXPECT_THAT(summary.texts({600, 300}),
              ::testing::IsSupersetOf({"5.80992", "5.80974", "5.81014"}));
}

// Lowest to highest: the ticker's three lines in a narrow pane, at its own scale and a larger one,
// each on one line inside the pane, cut with an ellipsis where it does not fit.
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
    // The price, the change, the bid and the ask, as a wide pane shows them.
    const auto wide = p.draw({2000, 600}).texts();
    ASSERT_EQ(wide.size(), 4u);
    for (float width : widths) {
      SCOPED_TRACE(testing::Message()
                   << row.price << " at scale " << row.scale << ", " << width << " px");
      auto drawn = p.draw({width, 600});
      for (const auto& t : drawn.texts()) {
        SCOPED_TRACE(t.text);
        // Each text is a line of the wide pane, whole or cut with an ellipsis.
        const auto line = std::ranges::find_if(wide, [&](const ui::test::FoundText& w) {
          constexpr std::string_view kEllipsis = "\u2026";
          return w.size == t.size &&
                 (w.text == t.text ||
                  (t.text.ends_with(kEllipsis) &&
                   w.text.starts_with(t.text.substr(0, t.text.size() - kEllipsis.size()))));
        });
        ASSERT_NE(line, wide.end());
        EXPECT_EQ(t.bounds.height, line->bounds.height);  // one line, as in a wide pane
        EXPECT_GE(t.bounds.x, 0);
      }
      // The price and the change show whole wherever they fit, centred in the pane.
      for (const auto& line : {wide[0], wide[1]})
        if (line.bounds.width <= width) {
          const auto shown = drawn.harness->find_text(line.text);
          ASSERT_TRUE(shown) << line.text;
          EXPECT_NEAR(shown->bounds.center().x, width / 2, 0.5f) << line.text;
        }
      const auto boxes = drawn.drawn();
      for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_LE(boxes[i].box.right(), width) << boxes[i].text;
      for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
          const ui::Rectangle shared = boxes[i].box.intersection(boxes[j].box);
          EXPECT_FALSE(shared.width > 0 && shared.height > 0)
              << boxes[i].text << " over " << boxes[j].text;
        }
    }
  }
}

// Every kind of pane body, as a board shows it, on markets whose prices print long and short.
struct Body {
  std::string name;
  PaneState state;
  bool configuring = false;
};

std::vector<Body> every_body() {
  PaneState::OrderBook side_by_side{kMarket};
  side_by_side.orientation = dashboard::Orientation::Horizontal;
  PaneState::WatchList list;
  list.markets = {kMarket, {2}, {3}};
  list.visibility.change_absolute = true;
  list.visibility.volume_quote = true;
  PaneState::TimeSales sales{kMarket};
  sales.highlight = true;
  sales.highlight_threshold = f(0.5, 1);
  std::vector<Body> out;
  out.push_back({"empty", {PaneState::Empty{}}});
  out.push_back({"empty, configuring", {PaneState::Empty{}}, true});
  out.push_back({"candle chart", chart_pane()});
  out.push_back({"stacked book", {PaneState::OrderBook{kMarket}}});
  out.push_back({"side-by-side book", {side_by_side}});
  out.push_back({"tick chart", tick_pane()});
  out.push_back({"summary", {PaneState::Summary{kMarket, {}}}});
  out.push_back({"ticker", {PaneState::Ticker{kMarket, 1, true}}});
  out.push_back({"large ticker", {PaneState::Ticker{kMarket, 2.5f, true}}});
  out.push_back({"time and sales", {sales}});
  out.push_back({"text", {PaneState::Text{"Vantorra market overview", 1, false}}});
  out.push_back({"watch list", {list}});
  out.push_back({"unsupported", {PaneState::Unknown{nlohmann::json::object()}}});
  out.push_back({"loading", {PaneState::Ticker{{98}}}});
  out.push_back({"failed", {PaneState::OrderBook{{99}}}});
  return out;
}

void fill_markets(fixture::Market& market) {
  fixture::fill_demo_market(market, kMarket, 30, 60, 30, 41'146.3, 5);
  market.add_catalogue(kMarket, "Zentaro", "qzorv", "usd", "QZORVUSD");
  market.add_catalogue({2}, "Quillfen Exchange", "nub", "usdt", "NUBUSDT");
  market.set_summary({2}, f(0.00044769, 8), f(0.0004, 8), f(0.0005, 8), f(0.0021, 4),
                     f(0.00000094, 8), 1.2e9, 5.4e5);
  market.add_catalogue({3}, "Halvex", "sol", "usd", "SOLUSD");
  market.set_summary({3}, f(5.83948, 5), f(5.5, 1), f(6.125, 3), f(-0.0342, 4), f(-0.2, 1), 3.1e6,
                     1.8e7);
  market.fail_all({99});
}

// Over the widths a pane takes on a board and in short panes, every body shows each text whole,
// cut with a trailing ellipsis, or not at all: never a part that reads as another value.
TEST(ViewModule, NoBodyShowsAPartOfAText) {
  const float heights[] = {40, 64, 300};
  for (Body& body : every_body()) {
    Pane p(std::move(body.state));
    p.configuring = body.configuring;
    p.focused = body.configuring;
    fill_markets(p.market);
    // The first size at which a body fails names the fault; the other bodies are still checked.
    auto check = [&](float width, float height) {
      const ui::Rectangle pane{0, 0, width, height};
      bool whole = true;
      for (const auto& t : fixture::partly_shown(p.draw({width, height}).drawn(), pane)) {
        const ui::Rectangle seen = t.visible.intersection(pane);
        ADD_FAILURE() << body.name << " at " << width << " x " << height << ": \"" << t.text
                      << "\" shows " << seen.width << " x " << seen.height << " of " << t.box.width
                      << " x " << t.box.height;
        whole = false;
      }
      return whole;
    };
    [&] {
      for (float height : heights)
        for (float width = 60; width <= 760; ++width)
          if (!check(width, height)) return;
    }();
  }
}

// Markets whose numbers print from one digit before the point to sixteen and from none after it
// to sixteen, and one priced in hundred-millionths that trades billions of units at a time.
struct NumberCase {
  const char* name;
  data::Float price;
  data::Float amount;
};
std::vector<NumberCase> number_cases() {
  using fixture::number_of_digits;
  return {{"hundred-millionths, billions traded", f(0.00000011, 8), f(4311435869, 0)},
          {"one digit", number_of_digits(1, 0), number_of_digits(1, 0)},
          {"sixteen decimals", number_of_digits(1, 16), number_of_digits(1, 8)},
          {"dollars and cents", number_of_digits(5, 1), number_of_digits(1, 5)},
          {"thirteen-digit amounts", number_of_digits(4, 2), number_of_digits(13, 0)},
          {"eight and four", number_of_digits(8, 4), number_of_digits(6, 3)},
          {"twelve digits", number_of_digits(12, 0), number_of_digits(4, 8)},
          {"sixteen digits", number_of_digits(16, 0), number_of_digits(2, 16)},
          {"sixteen and sixteen", number_of_digits(16, 16), number_of_digits(16, 16)}};
}

// Where a drawn text goes wrong: cut by a clip or the pane's edge, outside the pane, or over
// another text. A text too long for its room ends in an ellipsis, which is whole.
std::optional<std::string> misplaced_text(const std::vector<fixture::DrawnText>& texts,
                                          ui::Rectangle pane) {
  constexpr float kLeeway = 0.5f;  // rounding, never a glyph
  if (const auto cut = fixture::partly_shown(texts, pane); !cut.empty())
    return "\"" + cut.front().text + "\" is cut";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const ui::Rectangle& box = texts[i].box;
    if (box.x < pane.x - kLeeway || box.right() > pane.right() + kLeeway ||
        box.y < pane.y - kLeeway || box.bottom() > pane.bottom() + kLeeway)
      return "\"" + texts[i].text + "\" lies outside the pane";
    for (std::size_t j = 0; j < i; ++j) {
      const ui::Rectangle shared = box.intersection(texts[j].box);
      if (shared.width > kLeeway && shared.height > kLeeway)
        return "\"" + texts[i].text + "\" is drawn over \"" + texts[j].text + "\"";
    }
  }
  return std::nullopt;
}

// Every body that shows numbers, at pane widths from 40 to 1600 px and with numbers of every
// length: each text shows whole (or ends in an ellipsis), inside the pane, over no other text.
TEST(ViewModule, NumbersOfEveryLengthFitPanesOfEveryWidth) {
  const float widths[] = {40,  48,  57,  64,  72,  86,  100, 107, 120,  137,  160, 190,
                          210, 250, 285, 310, 400, 520, 640, 760, 1010, 1270, 1600};
  const float height = 300;
  PaneState::OrderBook side_by_side{kMarket};
  side_by_side.orientation = dashboard::Orientation::Horizontal;
  side_by_side.bar_mode = dashboard::BarMode::Combined;
  const std::vector<Body> bodies = {{"stacked book", {PaneState::OrderBook{kMarket}}},
                                    {"side-by-side book", {side_by_side}},
                                    {"ticker", {PaneState::Ticker{kMarket, 1, true}}},
                                    {"large ticker", {PaneState::Ticker{kMarket, 2.5f, true}}},
                                    {"summary", {PaneState::Summary{kMarket, {}}}},
                                    {"time and sales", {PaneState::TimeSales{kMarket}}},
                                    {"candle chart", chart_pane()},
                                    {"tick chart", tick_pane()}};
  // The first width at which a pane fails names the fault; the other panes are still checked.
  auto check = [&](Pane& p, const std::string& name) {
    for (const float width : widths) {
      const ui::Rectangle pane{0, 0, width, height};
      if (const auto fault = misplaced_text(p.draw(pane.size()).drawn(), pane)) {
        ADD_FAILURE() << name << " at " << width << " px: " << *fault;
        return;
      }
    }
  };
  PaneState::WatchList list;
  list.visibility = {true, true, true, true, true, true, true, true, true};
  Pane watch({list});
  std::uint64_t id = 100;
  for (const NumberCase& numbers : number_cases()) {
    for (const Body& body : bodies) {
      Pane p(body.state);
      fixture::fill_market_of_numbers(p.market, kMarket, numbers.price, numbers.amount, 5);
      p.market.add_catalogue(kMarket, "Mirelle Markets", "kesh", "qzor", "KESHQZOR");
      check(p, body.name + ", " + numbers.name);
    }
    fixture::fill_market_of_numbers(watch.market, {id}, numbers.price, numbers.amount, 5);
    watch.market.add_catalogue({id}, "Mirelle Markets", "kesh", "qzor", numbers.name);
    std::get<PaneState::WatchList>(watch.pane.state).markets.push_back({id++});
  }
  check(watch, "watch list");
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

// The kept series follow their lists, whatever replaced them, without being dropped; a clear
// drops them with the chart's drawings, and the next view builds them again.
TEST(ViewModule, ChartSeriesFollowTheirListsAndAreRebuiltWhenCleared) {
  Pane p(chart_pane());
  p.market.set_candles(kMarket, data::Interval::OneDay,
                       {fixture::candle(0, 10, 12, 9, 11), fixture::candle(86400, 11, 13, 10, 12)});
  auto drawn = p.draw();
  auto& chart = std::get<CandleChart>(p.pane.state);
  ASSERT_TRUE(chart.series);
  EXPECT_EQ(chart.series->candles.size(), 2u);
  EXPECT_FALSE(chart.chart_state.elements.empty());
  // New candles from a snapshot, without a clear: the series follow.
  p.market.set_candles(kMarket, data::Interval::OneDay, {fixture::candle(0, 10, 12, 9, 11)});
  drawn.harness->rebuild();
  EXPECT_EQ(chart.series->candles.size(), 1u);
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

TEST(ViewModule, TickSeriesFollowTheirListsAndAreRebuiltWhenCleared) {
  Pane p(tick_pane());
  p.market.add_spread(kMarket, 100, 101, 1);
  p.market.set_trades(kMarket, {trade(100.5, 1, 1, 0, 2)});
  auto drawn = p.draw();
  auto& chart = std::get<TickChart>(p.pane.state);
  ASSERT_TRUE(chart.series);
  EXPECT_EQ(chart.tick_count, 2u);
  p.market.add_spread(kMarket, 100, 102, 3);
  drawn.harness->rebuild();
  EXPECT_EQ(chart.tick_count, 3u);
  // A trade snapshot alone replaces the trades the chart was merged from.
  p.market.set_trades(kMarket, {trade(100.5, 1, 1, 0, 2), trade(101.5, 1, 1, 0, 4)});
  drawn.harness->rebuild();
  EXPECT_EQ(chart.tick_count, 4u);
  clear_visualization_cache(p.pane);
  EXPECT_FALSE(chart.series);
  drawn.harness->rebuild();
  EXPECT_EQ(chart.tick_count, 4u);
}

// A spread that stays put while both prices move is a flat spread row: its value reads whole, in
// the prices' decimals. Drawn at 600 x 435 without trades: the prices take 320 px, the spread
// row the 80 below, and the value texts the 100 px margin at the right.
TEST(ViewModule, AConstantSpreadReadsInThePricesDecimals) {
  struct Row {
    std::vector<double> bids;
    double spread;
    std::uint8_t precision;
    const char* text;
  };
  const Row rows[] = {
      {{41021.7, 41025.3, 41019.9}, 8.2, 1, "8.2"},
      {{41021.7, 41025.3, 41019.9}, 8.2, 2, "8.20"},
      {{0.00001234, 0.00001240, 0.00001231}, 0.00000002, 8, "0.00000002"},
      {{5.841, 5.843}, 0.001, 3, "0.001"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TickChart chart;
    chart.market = kMarket;
    chart.draw_mode = dashboard::DrawMode::Hidden;
    Pane p({std::move(chart)});
    p.market.set_trades(kMarket, {});
    for (std::size_t i = 0; i < row.bids.size(); ++i)
      p.market.add_spread(kMarket, row.bids[i], row.bids[i] + row.spread,
                          static_cast<double>(i + 1), row.precision);
    std::vector<std::string> spread_texts;
    for (const auto& t : p.draw({600, 435}).texts()) {
      const ui::Point centre = t.bounds.center();
      if (centre.x > 500 && centre.y > 320 && centre.y < 400) spread_texts.push_back(t.text);
    }
    EXPECT_EQ(spread_texts, std::vector<std::string>{row.text});
  }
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
