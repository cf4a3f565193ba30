// Editing the board's pane grid, the clipboard and the messages of the pane bodies.
#include "src/screen/dashboard/pane_ops.hpp"

#include <gtest/gtest.h>

#include "src/screen/dashboard/module_state.hpp"
#include "tests/dashboard/board_fixture.hpp"
#include "tests/dashboard/screen_fixture.hpp"

namespace dashboard {
namespace {

using namespace dashboard::testing;
using Effect = Fixture::Effect;

// An unsorted, unnamed list unless told otherwise, so the rows below spell out a label or sorting
// just where it matters to them. The ids keep their order in the list, which the tests compare
// too.
Module watch_list(std::vector<std::uint64_t> ids, std::string label = "",
                  std::optional<Sorting> sorting = std::nullopt) {
  WatchList list;
  for (auto id : ids) list.markets.push_back(m(id));
  list.label = std::move(label);
  list.sorting = sorting;
  return Module{std::move(list)};
}

// Consecutive ids: ids(100, 3) gives 100, 101, 102. A count of 50 makes a list that takes no more
// markets, and one of 49 leaves a single place.
std::vector<std::uint64_t> ids(std::uint64_t first, std::size_t count) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(first + i);
  return out;
}

Module chart(std::uint64_t market, data::Interval interval = data::Interval::OneDay,
             float width = 8.0f) {
  Module::Chart chart;
  chart.market = m(market);
  chart.interval_width = width;
  chart.interval = interval;
  return Module{chart};
}

Module order_book_on(std::uint64_t market) {
  Module::OrderBook book;
  book.market = m(market);
  return Module{book};
}

// A chain of `count` summary panes, each split off the last.
Content summaries(std::size_t count) {
  // Built from the last pane backwards, so the panes read 1 to count in order: for 3 it starts as
  // leaf 3, becomes 2 beside 3, then 1 beside that pair. The count must be at least 1, since count
  // - 1 is unsigned and would wrap at 0.
  Content content = leaf(summary_on(count));
  for (std::size_t i = count - 1; i > 0; --i)
    content = split(Axis::Vertical, 0.5f, leaf(summary_on(i)), std::move(content));
  return content;
}

// The pane a message was made for, as the grid's key binding or a title-bar button names it.
M aimed(M message, ui::pane_grid::Pane pane) {
  // The rows of a table are written before any board exists, so their messages can't name a real
  // pane yet. The message is taken by value, which leaves the row as it was; a kind without a pane
  // member passes through unchanged.
  std::visit(
      [&](auto& m) {
        if constexpr (requires { m.pane; }) m.pane = pane;
      },
      message.value);
  return message;
}

// Stands for a pane that has gone from the grid. The tests rely on no board here holding a pane
// with this id.
constexpr ui::pane_grid::Pane kClosedPane{999};

TEST(PaneGrid, SplitsTheNamedPaneUpToThirtyPanes) {
  struct Row {
    const char* name;
    std::size_t panes;
    bool present;  // the pane the message names is still on the board
    std::size_t after;
    // The first flag expected in the effect. The second is false for a split, whether or not it
    // happens.
    bool stamps;
  };
  const Row rows[] = {{"29 panes make a 30th", 29, true, 30, true},
                      {"30 panes are the most", 30, true, 30, false},
                      {"a pane closed since", 3, false, 3, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.load_board(summaries(row.panes));
    // A reference taken before the message and read after it, so the split has to change this grid
    // in place.
    auto& grid = f.board().grid;
    const auto old = f.panes().back();
    EXPECT_EQ(
        f.send_later(M{M::Split{row.present ? old : kClosedPane, ui::pane_grid::Axis::Horizontal}}),
        (Effect{row.stamps, false}));
    EXPECT_EQ(grid.len(), row.after);
    // A refused split leaves no new pane to look at: with 30 panes, or with a pane that is gone,
    // the count alone shows that nothing was added.
    if (row.after == row.panes) continue;
    // The old pane keeps its place as the first child; the new empty one follows and is focused.
    EXPECT_EQ(f.panes()[row.panes - 1], old);
    EXPECT_EQ(grid.idle_focus(), f.panes().back());
    EXPECT_EQ(f.modules().back(), Module{});
  }
}

TEST(PaneGrid, ClosesTheNamedPaneButNeverTheLast) {
  Fixture f;
  f.load_board(leaf(chart_on(7)));
  // The board keeps its one pane, yet both flags are set just as for a close that removes a pane.
  EXPECT_EQ(f.send_later(M{M::Close{f.panes()[0]}}), (Effect{true, true}));
  EXPECT_EQ(f.board().grid.len(), 1u);

  Fixture g;
  g.load_board(split(Axis::Vertical, 0.5f, leaf(chart_on(1)),
                     split(Axis::Horizontal, 0.5f, leaf(summary_on(2)), leaf(chart_on(3)))));
  // The id is kept beyond the close, so that the second close below can name a pane that no longer
  // exists.
  const auto closed = g.panes()[0];
  // The focus is put on the pane about to close, so that the check after it shows where the focus
  // moves when its pane disappears.
  g.board().grid.focus(closed);
  EXPECT_EQ(g.send_later(M{M::Close{closed}}), (Effect{true, true}));
  EXPECT_EQ(g.modules(), (std::vector<Module>{summary_on(2), chart_on(3)}));
  EXPECT_EQ(g.board().grid.idle_focus(), g.panes()[0]);  // first pane of the sibling subtree
  // A second close of the same pane (a key pressed twice before either was applied) closes no
  // other.
  EXPECT_EQ(g.send_later(M{M::Close{closed}}), (Effect{false, false}));
  EXPECT_EQ(g.modules(), (std::vector<Module>{summary_on(2), chart_on(3)}));
}

TEST(PaneGrid, ResetsEveryRatioAndSwapsDroppedPanes) {
  Fixture f;
  f.load_board(split(Axis::Vertical, 0.2f, leaf(chart_on(1)),
                     split(Axis::Horizontal, 0.9f, leaf(summary_on(2)), leaf(chart_on(3)))));
  const auto panes = f.panes();
  using ui::pane_grid::DragEvent;
  // Picking a pane up changes nothing yet; the drop is what counts. A drop of a pane onto itself
  // still sets the first flag, though the modules stay in their places.
  EXPECT_EQ(f.send_later(M{M::Dragged{DragEvent{DragEvent::Picked{panes[0]}}}}),
            (Effect{false, false}));
  EXPECT_EQ(f.send_later(M{M::Dragged{DragEvent{DragEvent::Dropped{panes[0], panes[0]}}}}),
            (Effect{true, false}));
  EXPECT_EQ(f.modules(), (std::vector<Module>{chart_on(1), summary_on(2), chart_on(3)}));
  // Dropping the first pane on the third exchanges the two and leaves the middle one alone: 1, 2,
  // 3 becomes 3, 2, 1.
  EXPECT_EQ(f.send_later(M{M::Dragged{DragEvent{DragEvent::Dropped{panes[0], panes[2]}}}}),
            (Effect{true, false}));
  EXPECT_EQ(f.modules(), (std::vector<Module>{chart_on(3), summary_on(2), chart_on(1)}));

  // The message names the middle pane, which lies in the inner split, but the outer ratio goes
  // back to 0.5 as well: 0.2 and 0.9 both become 0.5.
  EXPECT_EQ(f.send_later(M{M::ResetLayout{panes[1]}}), (Effect{true, false}));
  // Compares the whole saved tree, so it also shows that the reset keeps the axes and the swap
  // made before it.
  const Content saved = f.board().into_board().content;
  EXPECT_EQ(saved, split(Axis::Vertical, 0.5f, leaf(chart_on(3)),
                         split(Axis::Horizontal, 0.5f, leaf(summary_on(2)), leaf(chart_on(1)))));
}

// Copy from the first pane, then one of the three pastes onto the second.
TEST(PaneGrid, PastesAModuleItsSettingsOrItsMarkets) {
  const Sorting by_last{Column::Last, SortOrder::Ascending};
  struct Row {
    const char* name;
    std::optional<Module> copied;  // none: nothing copied
    Module target;
    // Written without a pane; the loop aims it at the second one.
    M paste;
    Module expected;
    Effect effect;
  };
  // Settings leave the target its own market: a list of 1 and 2 pasted onto one of 3 and 4 brings
  // its label and sorting but keeps just market 3. Markets go the other way: a chart takes the
  // first one copied, and a list takes the first it doesn't hold, if it has room. A paste that
  // finds something of use sets the first flag even when the target ends up the same, as with
  // settings of another kind.
  const Row rows[] = {
      {"paste replaces the module",
       chart(1, data::Interval::OneHour),
       order_book_on(2),
       M{M::Paste{}},
       chart(1, data::Interval::OneHour),
       {true, true}},
      {"nothing to paste",
       std::nullopt,
       order_book_on(2),
       M{M::Paste{}},
       order_book_on(2),
       {false, false}},
      {"settings of another kind",
       chart(1),
       order_book_on(2),
       M{M::PasteSettings{}},
       order_book_on(2),
       {true, false}},
      {"settings between texts",
       Module{Text{"a"}},
       Module{Text{"b"}},
       M{M::PasteSettings{}},
       Module{Text{"b"}},
       {true, false}},
      {"chart settings keep the market",
       chart(1, data::Interval::OneHour, 12.5f),
       chart(2),
       M{M::PasteSettings{}},
       chart(2, data::Interval::OneHour, 12.5f),
       {true, false}},
      {"watch list settings keep the first market",
       watch_list({1, 2}, "Mine", by_last),
       watch_list({3, 4}, "Theirs"),
       M{M::PasteSettings{}},
       watch_list({3}, "Mine", by_last),
       {true, false}},
      {"nothing to paste settings",
       std::nullopt,
       chart(2),
       M{M::PasteSettings{}},
       chart(2),
       {false, false}},
      {"markets onto a chart on the same market",
       watch_list({1, 2}),
       chart(1),
       M{M::PasteMarkets{}},
       chart(1),
       {true, true}},
      {"markets onto a chart",
       watch_list({1, 2}),
       chart(3),
       M{M::PasteMarkets{}},
       chart(1),
       {true, true}},
      {"markets onto a list holding the first",
       watch_list({1, 2}),
       watch_list({1}),
       M{M::PasteMarkets{}},
       watch_list({1, 2}),
       {true, true}},
      {"markets onto a list holding them all",
       watch_list({1, 2}),
       watch_list({1, 2, 3}),
       M{M::PasteMarkets{}},
       watch_list({1, 2, 3}),
       {true, true}},
      {"markets onto a full list",
       watch_list({1, 2}),
       watch_list(ids(100, 50)),
       M{M::PasteMarkets{}},
       watch_list(ids(100, 50)),
       {true, true}},
      {"a ticker's market onto 49",
       ticker_on(7, true),
       watch_list(ids(100, 49)),
       M{M::PasteMarkets{}},
       [] {
         // Fills the fiftieth and last place: ids 100 to 148 stay in front and 7 comes at the end.
         auto list = ids(100, 49);
         list.push_back(7);
         return watch_list(list);
       }(),
       {true, true}},
      {"markets of a text",
       Module{Text{"a"}},
       chart(3),
       M{M::PasteMarkets{}},
       chart(3),
       {false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new fixture for each row, so that a row that copies nothing doesn't find what an earlier
    // one copied.
    Fixture f;
    f.load_board(
        split(Axis::Vertical, 0.5f, leaf(row.copied.value_or(Module{})), leaf(row.target)));
    const auto panes = f.panes();
    // Without this condition the empty module standing in the first pane would be copied, and the
    // rows for an empty clipboard would test something else.
    if (row.copied) {
      EXPECT_EQ(f.send_later(M{M::Copy{panes[0]}}), (Effect{false, false}));
    }
    EXPECT_EQ(f.send_later(aimed(row.paste, panes[1])), row.effect);
    EXPECT_EQ(f.modules()[1], row.expected);
  }
}

// A paste for a pane closed since, or one that comes while a pane is carried, changes no pane.
TEST(PaneGrid, PastingOntoAPaneNoLongerThereOrDuringADragChangesNoPane) {
  for (const bool dragging : {false, true}) {
    // A copy of each message, since the loop gives it its pane. It carries no name, so the trace
    // below tells the three pastes apart by their index in the variant.
    for (M paste : {M{M::Paste{}}, M{M::PasteMarkets{}}, M{M::PasteSettings{}}}) {
      SCOPED_TRACE(std::string(dragging ? "during a drag, " : "closed pane, ") +
                   std::to_string(paste.value.index()));
      Fixture f;
      // The two charts differ in both market and interval, so each paste would show if it went
      // through: the module as chart 1 by the day, the markets as chart 1 by the hour, the
      // settings as chart 2 by the day.
      f.load_board(
          split(Axis::Vertical, 0.5f, leaf(chart(1)), leaf(chart(2, data::Interval::OneHour))));
      const auto panes = f.panes();
      // Something must be on the clipboard, or the pastes would do nothing for want of content and
      // the test would prove nothing about closed panes and drags.
      f.send(M{M::Copy{panes[0]}});
      // Puts the grid straight into a drag, as no pointer moves here. The paste then names a pane
      // that does exist, which leaves the drag as the one reason to refuse it.
      if (dragging)
        f.board().grid.internal().set_action(
            ui::pane_grid::Action{ui::pane_grid::Action::Dragging{panes[1], panes[1]}});
      EXPECT_EQ(f.send_later(aimed(paste, dragging ? panes[1] : kClosedPane)),
                (Effect{false, false}));
      EXPECT_EQ(f.modules(), (std::vector<Module>{chart(1), chart(2, data::Interval::OneHour)}));
    }
  }
}

TEST(PaneGrid, ArrowKeysMoveTheFocusOnlyWithoutAnOverlay) {
  using ui::pane_grid::Direction;
  for (const ScreenMode& mode : {ScreenMode{ScreenMode::Normal{}}, ScreenMode{ScreenMode::Menu{}},
                                 ScreenMode{ScreenMode::Configure{}}}) {
    SCOPED_TRACE(mode.value.index());
    Fixture f;
    f.load_board(split(Axis::Vertical, 0.5f, leaf(chart(1)), leaf(chart(2))));
    const auto panes = f.panes();
    f.screen.loaded->mode = mode;
    // Moving the focus sets neither flag, whether it moves or not. A loaded board starts with its
    // first pane focused, so that is where the focus must still be under an overlay.
    EXPECT_EQ(f.send_later(M{M::FocusAdjacent{Direction::Right}}), (Effect{false, false}));
    EXPECT_EQ(f.board().grid.idle_focus(), mode.is<ScreenMode::Normal>() ? panes[1] : panes[0]);
    f.send(M{M::FocusAdjacent{Direction::Up}});  // nothing above: the focus stays
    EXPECT_EQ(f.board().grid.idle_focus(), mode.is<ScreenMode::Normal>() ? panes[1] : panes[0]);
  }
}

TEST(PaneModules, ChartAndTickChartMessagesChangeThePaneAndSaveOnlySettings) {
  using CM = chart::ChartMessage;
  using TM = chart::TickChartMessage;
  using MM = visualization::ModuleMessage;
  using data::Interval;
  struct Row {
    const char* name;
    Module pane;
    MM message;
    Module saved;
    std::int32_t offset;  // after the message, from 20 bars back
    bool stamps;
  };
  // The scroll offset is not part of the saved module, so scrolling moves it without setting the
  // flag, while zoom, interval and tick spacing are saved. At either end of the intervals a
  // further step changes nothing, and a message meant for the other kind of chart is ignored.
  const Row rows[] = {
      {"zoom", chart(1), MM{MM::Chart{CM{CM::Zoom{12.5f}}}}, chart(1, Interval::OneDay, 12.5f), 20,
       true},
      {"scroll", chart(1), MM{MM::Chart{CM{CM::Offset{-4}}}}, chart(1), -4, false},
      {"longer interval", chart(1), MM{MM::Chart{CM{CM::CtrlUp{}}}}, chart(1, Interval::ThreeDay),
       20, true},
      {"shorter interval", chart(1), MM{MM::Chart{CM{CM::CtrlDown{}}}},
       chart(1, Interval::TwelveHour), 20, true},
      {"nothing longer than a week", chart(1, Interval::OneWeek), MM{MM::Chart{CM{CM::CtrlUp{}}}},
       chart(1, Interval::OneWeek), 20, false},
      {"nothing shorter than a minute", chart(1, Interval::OneMinute),
       MM{MM::Chart{CM{CM::CtrlDown{}}}}, chart(1, Interval::OneMinute), 20, false},
      {"tick spacing", tick_chart_on(1), MM{MM::TickChart{TM{TM::Spacing{6}}}},
       [] {
         Module::TickChart spaced;
         spaced.market = m(1);
         spaced.spacing = 6;
         return Module{spaced};
       }(),
       20, true},
      {"tick scroll", tick_chart_on(1), MM{MM::TickChart{TM{TM::Offset{-9}}}}, tick_chart_on(1), -9,
       false},
      {"chart message to a tick chart", tick_chart_on(1), MM{MM::Chart{CM{CM::Zoom{3.0f}}}},
       tick_chart_on(1), 20, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fixture f;
    f.load_board(leaf(row.pane));
    const auto id = f.panes()[0];
    auto& state = f.board().grid.get(id)->state;
    // Points into the pane's own state and is read again after the message, which works as long as
    // the message changes that state in place.
    std::int32_t* offset = nullptr;
    bool present = true;
    if (auto* c = std::get_if<visualization::CandleChart>(&state.state)) {
      EXPECT_EQ(c->offset, kInitialChartOffset);
      // Gives the chart a series to lose; without one, the check at the end could not tell a
      // dropped drawing from one never made.
      c->series.emplace();
      offset = &c->offset;
    }
    if (auto* t = std::get_if<visualization::TickChart>(&state.state)) {
      EXPECT_EQ(t->offset, kInitialChartOffset);
      t->series.emplace();
      offset = &t->offset;
    }
    // Ends the test here if the pane is neither kind of chart, before the null pointer is used.
    ASSERT_NE(offset, nullptr);
    *offset = 20;
    EXPECT_EQ(f.send_later(M{M::Module{id, row.message}}), (Effect{row.stamps, false}));
    EXPECT_EQ(*offset, row.offset);
    EXPECT_EQ(f.modules()[0], row.saved);
    // The series survives just where nothing changed. A zoom drops it and sets the flag; a scroll
    // to -4 drops it without the flag, so the offset is compared with 20 as well.
    std::visit(
        [&](auto& kind) {
          if constexpr (requires { kind.series; }) present = kind.series.has_value();
        },
        state.state);
    // Whatever changed the pane dropped its drawing.
    EXPECT_EQ(present, !row.stamps && row.offset == 20);
  }
}

TEST(PaneModules, AWatchListHeaderSortsDescendingAscendingThenNot) {
  Fixture f;
  f.load_board(leaf(watch_list({1, 2})));
  const auto id = f.panes()[0];
  using MM = visualization::ModuleMessage;
  // Three presses on the same header come back to the start, and each of them counts as a change
  // to save.
  const std::optional<Sorting> expected[] = {Sorting{Column::High, SortOrder::Descending},
                                             Sorting{Column::High, SortOrder::Ascending},
                                             std::nullopt};
  for (const auto& sorting : expected) {
    EXPECT_EQ(f.send_later(M{M::Module{id, MM{MM::SortWatchList{Column::High}}}}),
              (Effect{true, false}));
    EXPECT_EQ(f.modules()[0], watch_list({1, 2}, "", sorting));
  }
  // Sorting by another column in between makes High start over at descending. Had it gone on from
  // Low's descending order, it would have come out ascending.
  f.send(M{M::Module{id, MM{MM::SortWatchList{Column::Low}}}});
  f.send(M{M::Module{id, MM{MM::SortWatchList{Column::High}}}});
  EXPECT_EQ(f.modules()[0], watch_list({1, 2}, "", Sorting{Column::High, SortOrder::Descending}));
}

TEST(PaneModules, AMessageOfAClosedPaneOrAnEmptyPanesButtonActsAsItShould) {
  Fixture f;
  f.load_board(leaf(Module{}));
  using MM = visualization::ModuleMessage;
  // The board has a single pane and this id is not it, so the button's message must not open the
  // configuration. The same message from the real pane does, further down.
  EXPECT_EQ(f.send_later(M{M::Module{ui::pane_grid::Pane{99}, MM{MM::Configure{}}}}),
            (Effect{false, false}));
  EXPECT_TRUE(f.screen.loaded->mode.is<ScreenMode::Normal>());
  f.send(M{M::Module{f.panes()[0], MM{MM::Configure{}}}});
  EXPECT_TRUE(f.screen.loaded->mode.is<ScreenMode::Configure>());
}

TEST(PaneGrid, PushUniqueBoundedAppendsOneNewMarketBelowFifty) {
  struct Row {
    std::vector<std::uint64_t> list, candidates, after;
    bool appended;
  };
  // At most one market is added for each call, the first that is new: 1 and candidates 1, 2, 3
  // give 1, 2, and 3 is left out. In the third row 99 is new, but the list already holds 50.
  const Row rows[] = {{{1}, {1, 2, 3}, {1, 2}, true},
                      {{1, 2}, {1, 2}, {1, 2}, false},
                      {ids(0, 50), {99}, ids(0, 50), false},
                      {{}, {}, {}, false}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    std::vector<MarketId> list, candidates, after;
    for (auto id : rows[i].list) list.push_back(m(id));
    for (auto id : rows[i].candidates) candidates.push_back(m(id));
    for (auto id : rows[i].after) after.push_back(m(id));
    // The list is changed in place and the result tells whether it grew, so this call has to come
    // before the list is compared.
    EXPECT_EQ(push_unique_bounded(list, candidates), rows[i].appended);
    EXPECT_EQ(list, after);
  }
}

}  // namespace
}  // namespace dashboard
