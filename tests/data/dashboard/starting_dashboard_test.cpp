/*
 * Checks the dashboard that is built when none is stored: its three boards, its settings, and how
 * a list of market ids is laid out on the "Tickers" board. Boards are trees of splits, so
 * collect() flattens one into its leaves and ticker_grid() rearranges those into the four by four
 * grid a user sees. The tests then compare plain lists of strings. Board ids are random on each
 * build, so they are overwritten before whole boards or dashboards are compared.
 */
#include "data/dashboard/starting_dashboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dashboard {
namespace {

// The leaves of a layout tree, left to right.
void collect(const Content& node, std::vector<const Module*>& out) {
  // Goes down side a before side b, which gives the left-to-right order. The collected pointers
  // refer into the tree itself and are valid only as long as the dashboard lives.
  if (const auto* s = std::get_if<Content::Split>(&node.value)) {
    collect(*s->a, out);
    collect(*s->b, out);
  } else {
    out.push_back(&std::get<Content::Module>(node.value).module);
  }
}

// The "Tickers" board in reading order: its blocks are quadrants filled row by row.
std::vector<std::string> ticker_grid(const Dashboard& dashboard) {
  const Board& tickers = dashboard.boards.next.at(1);
  std::vector<const Module*> leaves;
  collect(tickers.content, leaves);
  std::vector<std::string> grid(16);
  for (std::size_t block = 0; block < 4; ++block) {
    for (std::size_t cell = 0; cell < 4; ++cell) {
      // Leaves come block by block, so their order is not the reading order. Leaf 4 is block 1,
      // cell 0: row 0, column 2, so grid[2]. Leaf 2 is block 0, cell 2: row 1, column 0, so
      // grid[4].
      std::size_t row = (block / 2) * 2 + cell / 2;
      std::size_t column = (block % 2) * 2 + cell % 2;
      // at() throws when the board has fewer than sixteen leaves, so a smaller layout fails the
      // test instead of reading past the end.
      const Module* m = leaves.at(block * 4 + cell);
      auto* ticker = std::get_if<Module::Ticker>(&m->value);
      grid[row * 4 + column] = ticker ? std::to_string(ticker->market.value) : "-";
    }
  }
  return grid;
}

using Grid = std::vector<std::string>;

std::vector<MarketId> ids(std::initializer_list<std::uint64_t> values) {
  std::vector<MarketId> out;
  for (auto v : values) out.push_back(MarketId{v});
  return out;
}

TEST(StartingDashboard, TickersShowTheIdsInReadingOrder) {
  EXPECT_EQ(ticker_grid(starting_dashboard(std::nullopt)),
            (Grid{"579", "87", "247", "65", "588", "96", "4961", "68", "95", "5", "11356", "61194",
                  "52519", "133", "1128", "137"}));
  // An empty list is not the same as no list: it leaves all sixteen cells without a ticker.
  EXPECT_EQ(ticker_grid(starting_dashboard(std::vector<MarketId>{})), Grid(16, "-"));
  Grid five(16, "-");
  for (int i = 0; i < 5; ++i) five[i] = std::to_string(i + 1);
  // The fifth id opens the second row, which is leaf 2 of the tree. Filling the leaves in tree
  // order would put it at the top of the second block instead.
  EXPECT_EQ(ticker_grid(starting_dashboard(ids({1, 2, 3, 4, 5}))), five);
  std::vector<MarketId> twenty;
  Grid sixteen;
  for (std::uint64_t i = 1; i <= 20; ++i) twenty.push_back(MarketId{i});
  for (int i = 1; i <= 16; ++i) sixteen.push_back(std::to_string(i));
  // Ids 17 to 20 find no cell and are dropped.
  EXPECT_EQ(ticker_grid(starting_dashboard(twenty)), sixteen);
  Grid repeated(16, "-");
  repeated[0] = repeated[1] = "7";
  // A repeated id is kept and takes a cell of its own.
  EXPECT_EQ(ticker_grid(starting_dashboard(ids({7, 7}))), repeated);
}

TEST(StartingDashboard, BoardsAndSettings) {
  Dashboard d = starting_dashboard(std::nullopt);
  EXPECT_TRUE(d.boards.previous.empty());
  EXPECT_EQ(d.boards.selected.name, "Sample Board");
  // An assertion, because the lines below index both boards.
  ASSERT_EQ(d.boards.next.size(), 2u);
  EXPECT_EQ(d.boards.next[0].name, "Watchlist");
  EXPECT_EQ(d.boards.next[1].name, "Tickers");
  EXPECT_EQ(d.scale_factor, 1.0);
  EXPECT_EQ(d.update_rate, 5);
  EXPECT_EQ(d.time_zone, TimeZone::Local);

  std::vector<const Module*> watchlist;
  collect(d.boards.next[0].content, watchlist);
  std::vector<std::string> kinds;
  for (const Module* m : watchlist) {
    // The letter gives the kind of leaf and the number its market, so one list checks the pairing
    // and the order. A leaf of another kind adds no entry.
    if (auto* s = std::get_if<Module::Summary>(&m->value))
      kinds.push_back("S" + std::to_string(s->market.value));
    if (auto* t = std::get_if<Module::TimeSales>(&m->value))
      kinds.push_back("T" + std::to_string(t->market.value));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"S65", "T65", "S588", "T588", "S25", "T25"}));
}

TEST(StartingDashboard, EveryBuildDrawsNewVersion4Ids) {
  Dashboard first = starting_dashboard(std::nullopt);
  Dashboard second = starting_dashboard(std::nullopt);
  EXPECT_NE(first.boards.selected.id, second.boards.selected.id);
  EXPECT_NE(first.boards.selected.id, first.boards.next[0].id);
  // Eight digits, a hyphen, four digits and a hyphen come first, so index 14 is the leading digit
  // of the third group, where a UUID keeps its version.
  EXPECT_EQ(first.boards.selected.id.to_string()[14], '4');
  // Apart from the ids the two builds are the same.
  second.boards.selected.id = first.boards.selected.id;
  for (std::size_t i = 0; i < 2; ++i) second.boards.next[i].id = first.boards.next[i].id;
  EXPECT_EQ(first, second);
}

TEST(StartingDashboard, SampleBoardIsWrittenAsExpected) {
  Board board = starting_dashboard(std::nullopt).boards.selected;
  // A fixed id makes the exact text below possible.
  board.id = *Uuid::parse("00000000-0000-4000-8000-000000000000");
  // The ratios and the scale are single-precision values written as doubles, so 0.7 appears as
  // 0.699999988079071. Storing them as doubles would change the saved text.
  EXPECT_EQ(
      board.serialize().dump(),
      R"({"content":{"Split":{"a":{"Split":{"a":{"Module":{"Chart":{"four_color":"TwoColor","heikin_ashi":false,"interval":"OneDay","interval_width":8.0,"market":87,"reject_outliers":false,"scale_type":"Linear","variant":"Candle"}}},"axis":"Horizontal","b":{"Module":{"TickChart":{"draw_mode":"MarkersOnly","market":87,"spacing":3,"spread_mode":"Amount"}}},"ratio":0.5}},"axis":"Vertical","b":{"Split":{"a":{"Module":{"OrderBook":{"amount_in_quote_units":false,"bar_mode":"Combined","grouping":null,"market":87,"orientation":"Horizontal"}}},"axis":"Horizontal","b":{"Split":{"a":{"Module":{"Ticker":{"market":87,"scale":1.2000000476837158,"show_spread":false}}},"axis":"Horizontal","b":{"Module":{"TimeSales":{"accumulate_at_price":false,"amount_in_quote_units":false,"color_mode":"TwoColor","highlight":false,"highlight_threshold":"0","market":87,"minimum_amount_value":"0"}}},"ratio":0.3499999940395355}},"ratio":0.5}},"ratio":0.699999988079071}},"id":"00000000-0000-4000-8000-000000000000","name":"Sample Board"})");
  Board watchlist = starting_dashboard(std::nullopt).boards.next[0];
  EXPECT_NE(watchlist.serialize().dump().find(R"("ratio":0.33000001311302185)"), std::string::npos);
}

}  // namespace
}  // namespace dashboard
