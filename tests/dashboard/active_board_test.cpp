/*
 * Checks the conversion between a saved Board and the live ActiveBoard in both directions, and
 * what is read off the live grid. from_board builds panes from a saved layout, the tests read or
 * change pane state through the grid, and into_board turns the result back into a Board to
 * compare. Plain settings must survive the trip, while passing view state such as a chart's scroll
 * offset must not. The last two tests start from a fresh from_board and look at which pane has the
 * focus and which stream topics the panes ask for.
 */
#include "src/screen/dashboard/active_board.hpp"

#include <gtest/gtest.h>

#include "src/screen/dashboard/module_state.hpp"
#include "tests/dashboard/board_fixture.hpp"

namespace dashboard {
namespace {

using stream::Topic;
using stream::TopicPair;
using stream::TopicSet;
using namespace dashboard::testing;

TEST(ActiveBoard, GoesBackToTheBoardItCameFrom) {
  // One pane is swapped for a module known only by its JSON, so the round trip has to carry that
  // payload through as it was read.
  Board unknown_module = three_pane_board();
  std::get<Content::Split>(unknown_module.content.value).a =
      leaf(Module{Module::Unknown{nlohmann::json{{"FutureModule", {{"x", 1}}}}}});
  for (const Board& board :
       {three_pane_board(), unknown_module, Board{Uuid{}, "Single", leaf(Module{})}}) {
    SCOPED_TRACE(board.name);
    EXPECT_EQ(ActiveBoard::from_board(board).into_board(), board);
  }
}

// Only settings are saved: a watch list keeps its first 50 markets, a zoomed chart its bar width
// (reopening scrolled to its initial offset), summary and ticker their own saved names.
TEST(ActiveBoard, SavesThePanesSettingsAsTheyAreNow) {
  WatchList sixty;
  for (std::uint64_t i = 0; i < 60; ++i) sixty.markets.push_back(m(i));
  WatchList fifty = sixty;
  // The markets are m(0) to m(59), so this leaves m(0) to m(49): the cut drops the tail and keeps
  // the order.
  fifty.markets.resize(50);
  const Board board{
      Uuid{}, "b",
      split(Axis::Vertical, 0.5f, leaf(Module{sixty}),
            split(Axis::Horizontal, 0.5f, leaf(summary_on(4)), leaf(ticker_on(5, false))))};
  ActiveBoard active = ActiveBoard::from_board(board);
  // The cut is already visible in the live pane, so it happens on loading and not first on saving.
  for (auto& [id, pane] : active.grid.panes()) {
    if (auto* list = std::get_if<visualization::PaneState::WatchList>(&pane.state.state)) {
      EXPECT_EQ(list->markets.size(), 50u);
    }
  }
  const Board expected{
      Uuid{}, "b",
      split(Axis::Vertical, 0.5f, leaf(Module{fifty}),
            split(Axis::Horizontal, 0.5f, leaf(summary_on(4)), leaf(ticker_on(5, false))))};
  EXPECT_EQ(active.into_board(), expected);

  ActiveBoard charted = ActiveBoard::from_board(Board{Uuid{}, "c", leaf(chart_on(7))});
  auto& chart =
      std::get<visualization::CandleChart>(charted.grid.panes().begin()->second.state.state);
  // Both the zoom and the scroll change here, but the expected module below sets only the width,
  // so an offset of -40 that leaked into the save would show up on reopening.
  chart.interval_width = 12.5f;
  chart.offset = -40;
  Module::Chart zoomed{m(7)};
  zoomed.interval_width = 12.5f;
  const Board saved = charted.into_board();
  EXPECT_EQ(saved.content, leaf(Module{zoomed}));
  const auto reopened = ActiveBoard::from_board(saved);
  EXPECT_EQ(std::get<visualization::CandleChart>(reopened.grid.panes().begin()->second.state.state)
                .offset,
            kInitialChartOffset);
}

TEST(ActiveBoard, FocusesTheFirstPaneOfTheLayout) {
  const ActiveBoard board = ActiveBoard::from_board(three_pane_board());
  ASSERT_TRUE(board.grid.active());
  const BoardPane* focused = board.grid.get(*board.grid.active());
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(saved_module(focused->state), chart_on(7));
}

TEST(ActiveBoard, WantsEachPairOnceForWhatThePanesShow) {
  WatchList list;
  list.markets = {m(1), m(2), m(1)};
  struct Row {
    const char* name;
    Content content;
    TopicSet wanted;
  };
  // Topics form a set over the whole grid: the three panes on m(7) ask for three topics in total,
  // and a list of m(1), m(2), m(1) asks for two.
  const Row rows[] = {
      {"empty and text need nothing",
       split(Axis::Vertical, 0.5f, leaf(Module{}), leaf(Module{Text{}})),
       {}},
      {"two charts and a summary share the candles",
       split(Axis::Vertical, 0.5f,
             split(Axis::Horizontal, 0.5f, leaf(chart_on(7)), leaf(chart_on(7))),
             leaf(summary_on(7))),
       {{Topic::Candles, m(7)}, {Topic::Summary, m(7)}, {Topic::Liquidity, m(7)}}},
      {"ticker without spread",
       leaf(ticker_on(3, false)),
       {{Topic::Summary, m(3)}, {Topic::Trades, m(3)}}},
      {"ticker with spread",
       leaf(ticker_on(3, true)),
       {{Topic::Summary, m(3)}, {Topic::Trades, m(3)}, {Topic::Spread, m(3)}}},
      {"tick chart", leaf(tick_chart_on(4)), {{Topic::Trades, m(4)}, {Topic::Spread, m(4)}}},
      {"watch list lists a market twice",
       leaf(Module{list}),
       {{Topic::Summary, m(1)}, {Topic::Summary, m(2)}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ActiveBoard board = ActiveBoard::from_board(Board{Uuid{}, "b", row.content});
    EXPECT_EQ(wanted_topics(board.grid), row.wanted);
  }
}

}  // namespace
}  // namespace dashboard
