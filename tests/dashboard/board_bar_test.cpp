// The board bar: which board becomes active on select, delete and naming, that the order of the
// boards never changes, what each arm stamps and re-subscribes, and what the bar offers.
#include "src/screen/dashboard/board_bar.hpp"

#include <gtest/gtest.h>

#include "src/font.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "tests/dashboard/screen_fixture.hpp"
#include "ui/testing/harness.hpp"

namespace dashboard {
namespace {

using namespace dashboard::testing;
using B = BoardMessage;
using Names = std::vector<std::string>;

// Equal n gives equal ids, so a test can rebuild a board's id instead of keeping it.
Uuid id_of(std::uint8_t n) {
  Uuid id;
  id.bytes[15] = n;
  return id;
}

// Board "A" shows a summary of market 1, "B" of market 2, and so on.
Board named(const std::string& name, std::uint8_t n) {
  return Board{id_of(n), name, leaf(summary_on(n))};
}

// A loaded screen with the given boards, the one at `active` selected.
struct BoardsFixture : Fixture {
  // Splits the list around the active index: with four boards and active 2, the first two go to
  // previous, the third is selected and the fourth goes to next. The index must be within the
  // list, as it is used unchecked.
  explicit BoardsFixture(std::vector<Board> boards, std::size_t active) {
    Dashboard d = saved();
    d.boards.previous.assign(boards.begin(), boards.begin() + static_cast<std::ptrdiff_t>(active));
    d.boards.selected = boards[active];
    d.boards.next.assign(boards.begin() + static_cast<std::ptrdiff_t>(active) + 1, boards.end());
    load(std::move(d));
  }
  static BoardsFixture abcd(std::size_t active) {
    return BoardsFixture({named("A", 1), named("B", 2), named("C", 3), named("D", 4)}, active);
  }

  // Dereferences the loaded state without a check, which holds because the constructor has already
  // called load.
  LoadedState& s() { return *screen.loaded; }
  // Hides the base class's send, so a test that needs a message other than a board one has to
  // write f.Fixture::send. The returned Effect tells whether the update stamped and subscribed.
  Effect send(BoardMessage message) { return send_later(M{M::Board{std::move(message)}}); }
  // Only the name and id travel in the message. The content of the board passed in plays no part,
  // so what becomes active must come from the screen's own copy.
  Effect select(const Board& board) { return send(B{B::Select{{board.name, board.id}}}); }

  static Names names(const std::vector<Board>& boards) {
    Names out;
    for (const Board& b : boards) out.push_back(b.name);
    return out;
  }
  Names previous() { return names(s().previous); }
  Names next() { return names(s().next); }
  std::string active() { return s().board.name; }
  template <class State>
  bool editor_is() {
    return std::holds_alternative<State>(s().board_editor.state);
  }
};

TEST(BoardBar, SelectingMovesOnlyTheSelectionAndAlwaysStampsAndSubscribes) {
  struct Row {
    const char* name;
    Board chosen;
    Names previous;
    std::string active;
    Names next;
  };
  // All rows start with C active. The unknown id row uses a name that exists with an id that does
  // not, so the selection stays on C, yet the stamp and the subscription are still expected.
  const Row rows[] = {
      {"first", named("A", 1), {}, "A", {"B", "C", "D"}},
      {"last", named("D", 4), {"A", "B", "C"}, "D", {}},
      {"one before", named("B", 2), {"A"}, "B", {"C", "D"}},
      {"the active one", named("C", 3), {"A", "B"}, "C", {"D"}},
      {"unknown id", Board{id_of(9), "A", {}}, {"A", "B"}, "C", {"D"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto f = BoardsFixture::abcd(2);
    const auto out = f.select(row.chosen);
    EXPECT_EQ(f.previous(), row.previous);
    EXPECT_EQ(f.active(), row.active);
    EXPECT_EQ(f.next(), row.next);
    EXPECT_TRUE(out.stamped);
    EXPECT_TRUE(out.subscribed);
    // The newly active board is built from its saved layout, focused on its first pane.
    EXPECT_EQ(f.s().board.into_board(), named(row.active, row.active[0] - 'A' + 1));
    EXPECT_TRUE(f.s().board.grid.active());
  }
}

TEST(BoardBar, ABoardLeftKeepsItsEditsAndTwoBoardsOfOneNameAreToldApartById) {
  auto f = BoardsFixture({named("Twin", 1), named("Twin", 2), named("Other", 3)}, 2);
  // The split makes the live layout differ from the loaded one, so the checks below can tell kept
  // edits from a board restored as it was first saved.
  f.Fixture::send(M{M::Split{ui::pane_grid::Axis::Vertical}});
  const Board edited = f.s().board.into_board();

  f.select(named("Twin", 2));
  EXPECT_EQ(f.s().board.id, id_of(2));
  // Going from index 2 to index 1 leaves one board after the selection, the one just left, and it
  // must hold the split.
  ASSERT_EQ(f.s().next.size(), 1u);
  EXPECT_EQ(f.s().next[0], edited);
  f.select(named("Twin", 1));
  EXPECT_EQ(f.s().board.id, id_of(1));
  // Passes through both twins before coming back. The message carries no layout, so equality here
  // means the screen itself held on to the edits.
  f.select(edited);
  EXPECT_EQ(f.s().board.into_board(), edited);
}

TEST(BoardBar, DeletingMakesTheNeighbourActive) {
  struct Row {
    const char* name;
    std::vector<Board> boards;
    std::size_t active;
    Names previous;
    std::string active_after;
    Names next;
  };
  // The board before takes over when there is one, and the board after only when the first is
  // deleted. With A, B, C and B active, A becomes active and C stays in next. A lone board
  // survives the confirmation, which still stamps and subscribes.
  const Row rows[] = {
      {"the first: the one after",
       {named("A", 1), named("B", 2), named("C", 3)},
       0,
       {},
       "B",
       {"C"}},
      {"a middle one: the one before",
       {named("A", 1), named("B", 2), named("C", 3)},
       1,
       {},
       "A",
       {"C"}},
      {"the last: the one before", {named("A", 1), named("B", 2)}, 1, {}, "A", {}},
      {"the only one: none deleted", {named("A", 1)}, 0, {}, "A", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BoardsFixture f(row.boards, row.active);
    // Delete only asks: it opens the confirmation with the active board's name and stamps nothing.
    // The boards change on ConfirmDelete.
    const auto asked = f.send(B{B::Delete{}});
    EXPECT_FALSE(asked.stamped);
    ASSERT_TRUE(f.editor_is<BoardEditor::ConfirmDelete>());
    EXPECT_EQ(std::get<BoardEditor::ConfirmDelete>(f.s().board_editor.state).name,
              row.boards[row.active].name);

    const auto out = f.send(B{B::ConfirmDelete{}});
    EXPECT_TRUE(f.editor_is<BoardEditor::Idle>());
    EXPECT_EQ(f.previous(), row.previous);
    EXPECT_EQ(f.active(), row.active_after);
    EXPECT_EQ(f.next(), row.next);
    EXPECT_TRUE(out.stamped);
    EXPECT_TRUE(out.subscribed);
  }
}

TEST(BoardBar, CancellingLeavesTheBoardsAlone) {
  for (B first : {B{B::New{}}, B{B::SaveAs{}}, B{B::Delete{}}}) {
    SCOPED_TRACE(first.value.index());
    auto f = BoardsFixture::abcd(2);
    f.send(first);
    // The matching cancel depends on the state the first message opened: New and SaveAs lead to
    // naming, Delete to the confirmation.
    const auto out =
        f.send(f.editor_is<BoardEditor::Naming>() ? B{B::CancelName{}} : B{B::CancelDelete{}});
    EXPECT_TRUE(f.editor_is<BoardEditor::Idle>());
    EXPECT_FALSE(out.stamped);
    EXPECT_EQ(f.previous(), (Names{"A", "B"}));
    EXPECT_EQ(f.active(), "C");
  }
}

TEST(BoardBar, NamingPrefillsTheActiveNameAndOnlyActsWhileNaming) {
  auto f = BoardsFixture({Board{id_of(1), "Main", three_pane_board().content}}, 0);
  // Outside naming, name edits and submits are dropped.
  EXPECT_FALSE(f.send(board_name_changed("x")).stamped);
  // With no naming in progress there is no name to submit, so the editor has to stay idle and
  // nothing is stamped.
  EXPECT_FALSE(f.send(B{B::SubmitName{}}).stamped);
  EXPECT_TRUE(f.editor_is<BoardEditor::Idle>());

  f.send(B{B::SaveAs{}});
  ASSERT_TRUE(f.editor_is<BoardEditor::Naming>());
  // This reference points into the editor's state and is used only until the next message. After
  // the name change the state is fetched again, since an update may replace it.
  const auto& naming = std::get<BoardEditor::Naming>(f.s().board_editor.state);
  EXPECT_EQ(naming.name, "Main (2)");
  // Tells the two ways into naming apart: SaveAs copies the active board, New starts an empty one.
  EXPECT_FALSE(naming.new_board);
  EXPECT_TRUE(naming.input.is_focused());
  // Typing changes only the editor's state, so it does not stamp; submitting the name does.
  EXPECT_FALSE(f.send(board_name_changed("Copy")).stamped);
  EXPECT_EQ(std::get<BoardEditor::Naming>(f.s().board_editor.state).name, "Copy");
}

// A typed name stops at 100 characters, the suggested copy name too; a longer saved name is
// kept as it is.
TEST(BoardBar, TypedNamesStopAtTheLimit) {
  const std::string saved(150, 'S');
  auto f = BoardsFixture({Board{id_of(1), saved, three_pane_board().content}}, 0);
  EXPECT_EQ(f.active(), saved);
  f.send(B{B::SaveAs{}});
  // Reads the state afresh on each call and returns a copy, so it can be used again after further
  // messages.
  const auto name = [&] { return std::get<BoardEditor::Naming>(f.s().board_editor.state).name; };
  // The suffix takes 4 characters, so the base is cut to 96 to reach 100 in all. Cutting the
  // finished string instead would lose the suffix and with it the difference from the original.
  EXPECT_EQ(name(), std::string(96, 'S') + " (2)");
  f.send(board_name_changed(std::string(150, 'n')));
  EXPECT_EQ(name(), std::string(100, 'n'));
  f.send(B{B::SubmitName{}});
  EXPECT_EQ(f.active(), std::string(100, 'n'));
  // The original moves to previous with all 150 characters: the limit applies to typed and
  // suggested names, not to those already saved.
  EXPECT_EQ(f.previous(), (Names{saved}));
}

TEST(BoardBar, SubmittedNamesMakeANewLastBoardThatBecomesActive) {
  struct Row {
    const char* name;
    B start;
    std::string typed;
    bool copies;  // the layout and settings of the active board, else a single empty pane
  };
  // An empty name is accepted as it is, so the last row expects a board whose name is the empty
  // string.
  const Row rows[] = {{"save as", B{B::SaveAs{}}, "Main (2)", true},
                      {"new", B{B::New{}}, "Fresh", false},
                      {"new with an empty name", B{B::New{}}, "", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The active board sits in the middle on purpose: a new board placed right after it would
    // leave "Last" in next, while the test expects all three old boards in previous.
    BoardsFixture f(
        {named("First", 1), Board{id_of(2), "Main", three_pane_board().content}, named("Last", 3)},
        1);
    // The copy takes the layout as it is now, not as it was loaded.
    f.Fixture::send(M{M::Split{ui::pane_grid::Axis::Horizontal}});
    const Board original = f.s().board.into_board();

    f.send(row.start);
    // The typed text replaces the whole suggested name, so the submitted name does not depend on
    // the prefill.
    f.send(board_name_changed(row.typed));
    const auto out = f.send(B{B::SubmitName{}});
    EXPECT_TRUE(out.stamped);
    EXPECT_TRUE(out.subscribed);
    EXPECT_TRUE(f.editor_is<BoardEditor::Idle>());
    EXPECT_EQ(f.previous(), (Names{"First", "Main", "Last"}));
    EXPECT_TRUE(f.next().empty());
    EXPECT_EQ(f.active(), row.typed);
    const Board made = f.s().board.into_board();
    // A copy needs an id of its own, because boards are looked up by name and id together and
    // names may repeat.
    EXPECT_NE(made.id, original.id);
    EXPECT_EQ(made.content, row.copies ? original.content : leaf(Module{}));
    // Making the new board must also store the old one with its split, at its old index 1.
    EXPECT_EQ(f.s().previous[1], original);
  }
}

TEST(BoardBar, MessagesWhileLoadingAreDropped) {
  // No board data is loaded into this screen, so it is still loading when the messages arrive.
  DashboardScreen screen{std::make_shared<RecordingEffects>()};
  data::ClientIdentity identity;
  // Covers starting an edit, confirming one and typing, all of which need a loaded state to act
  // on. The screen must stay loading and not ask for a log-out.
  for (B message : {B{B::New{}}, B{B::ConfirmDelete{}}, board_name_changed("x")}) {
    const auto out = screen.update(identity, M{M::Board{std::move(message)}});
    EXPECT_FALSE(out.log_out);
    EXPECT_TRUE(screen.loading);
  }
}

std::optional<std::size_t> position_of(const std::vector<Board>& boards, const Board& wanted) {
  return position_board(boards, wanted.name, wanted.id);
}

TEST(BoardBar, PositionNeedsBothNameAndId) {
  // "A" occurs with id 1 and twice with id 3, so a search by name alone would give index 0, and
  // the exact duplicates show that the first match, index 2, wins.
  const std::vector<Board> boards{named("A", 1), named("B", 2), named("A", 3), named("A", 3)};
  EXPECT_EQ(position_of(boards, named("A", 3)), 2u);
  EXPECT_EQ(position_of(boards, named("B", 2)), 1u);
  // The name matches the board at index 1 and the id the one at index 0, but no single board has
  // both, so nothing is found.
  EXPECT_EQ(position_of(boards, named("B", 1)), std::nullopt);
  EXPECT_EQ(position_of({}, named("A", 1)), std::nullopt);
}

// The bar as the user sees it, laid out with the embedded fonts.
class BoardBarView : public ::testing::Test {
 protected:
  // The fonts go in before any layout, since the width of the text decides where labels wrap and
  // names are cut.
  BoardBarView() {
    for (const auto& font : embedded_fonts())
      (void)engine.register_font(font.font.name, font.bytes);
  }
  // The view closure refers to the given state and to this fixture's palette, so both must outlive
  // the harness. In return a rebuild shows the state as it is then.
  ui::test::Harness<BoardMessage> bar(LoadedState& s) {
    return ui::test::Harness<BoardMessage>(engine, {1000, 400}, [&s, this] {
      return s.board_editor.view(s.previous, s.board, s.next, palette);
    });
  }
  static std::vector<std::string> labels(const std::vector<ui::test::FoundButton>& buttons) {
    std::vector<std::string> out;
    for (const auto& b : buttons) out.push_back(b.text);
    return out;
  }

  ui::typeset::Engine engine;
  Palette palette = Palette::from_theme(Theme::defaults());
};

TEST_F(BoardBarView, OffersDeleteOnlyWithTwoBoardsOrMore) {
  struct Row {
    std::vector<Board> boards;
    Names buttons;
  };
  // The labels are compared as a whole list, so the first row also proves that Delete is missing
  // with a single board.
  const Row rows[] = {{{named("A", 1)}, {"New", "Save as..."}},
                      {{named("A", 1), named("B", 2)}, {"New", "Save as...", "Delete"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.boards.size());
    BoardsFixture f(row.boards, 0);
    auto h = bar(f.s());
    EXPECT_EQ(labels(h.all_buttons()), row.buttons);
    EXPECT_TRUE(h.find_text("A"));  // the pick list shows the active board
  }
}

TEST_F(BoardBarView, EachStateShowsItsControls) {
  auto f = BoardsFixture::abcd(2);
  auto h = bar(f.s());
  auto sent = h.click_button("Delete");
  ASSERT_EQ(sent.size(), 1u);
  // The harness only reports the message a click made. The test has to pass it to the screen and
  // then rebuild before the confirmation can appear.
  f.send(sent[0]);
  h.rebuild();
  EXPECT_TRUE(h.find_text("Delete board C?"));
  EXPECT_EQ(labels(h.all_buttons()), (Names{"Delete", "Cancel"}));
  // Keeps the confirmation's buttons by value, because the bar is rebuilt in the naming state
  // before their size is compared with its "Cancel".
  const auto confirm = h.all_buttons();

  f.send(B{B::CancelDelete{}});
  f.send(B{B::New{}});
  h.rebuild();
  EXPECT_EQ(labels(h.all_buttons()), (Names{"Cancel"}));
  // The confirmation's labels stay on one line, as high as the naming's "Cancel".
  for (const auto& button : confirm) {
    SCOPED_TRACE(button.text);
    // A label squeezed until it wrapped would give a narrow or tall button, so the test checks a
    // least width and a height equal to the one-line "Cancel".
    EXPECT_GE(button.bounds.width, 60);
    EXPECT_EQ(button.bounds.height, h.all_buttons()[0].bounds.height);
  }
  // The name input holds the keyboard focus: typing and Enter go to it.
  std::vector<BoardMessage> typed = h.type(U"x");
  ASSERT_EQ(typed.size(), 1u);
  // New also starts from a suggestion built on the active board, "C (2)", and the cursor stands at
  // its end, so the typed letter lands last.
  EXPECT_EQ(std::get<B::NameChanged>(typed[0].value).text, "C (2)x");
  auto entered = h.key(ui::KeyCode::Enter);
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<B::SubmitName>(entered[0].value));
}

TEST_F(BoardBarView, ChoosingABoardInTheListSelectsIt) {
  auto f = BoardsFixture::abcd(2);
  auto h = bar(f.s());
  // C is the active board, so this text is the closed list's field, and clicking it opens the
  // list.
  const auto field = h.find_text("C");
  ASSERT_TRUE(field);
  h.click(field->bounds.center());
  // Searches only the overlay layer, where the open list is drawn. The result is an optional so
  // that a missing row fails the assertion below instead of clicking nowhere.
  const auto option = [&] {
    for (const auto& t : ui::test::texts(h.display_list(), ui::Layer::Overlay))
      if (t.text == "A") return std::optional(t);
    return std::optional<ui::test::FoundText>();
  }();
  ASSERT_TRUE(option);
  auto sent = h.click(option->bounds.center());
  ASSERT_EQ(sent.size(), 1u);
  const auto& chosen = std::get<B::Select>(sent[0].value).choice;
  EXPECT_EQ(chosen, (BoardChoice{"A", id_of(1)}));
}

// Names too long for the list that differ only at their end, as a board and its copy do: the field
// and the rows of the open list cut each in its middle, so each shows its own end and the two
// never read the same.
TEST_F(BoardBarView, LongNamesThatDifferOnlyAtTheEndReadApart) {
  const std::string name = "01----02----03----04----05----06----07----08";
  // The original is a full prefix of the copy, so cutting at the end would make the two read
  // alike. Only what follows the ellipsis can tell them apart.
  const std::string copy = name + " (2)";
  // The copy is the active board, so the closed field has to show the end with " (2)".
  BoardsFixture f({named(name, 1), named(copy, 2)}, 1);
  auto h = bar(f.s());
  constexpr std::string_view kEllipsis = "\u2026";
  // What shows of `full`: its start and its end around the ellipsis.
  auto cut_from = [&](const std::string& shown, const std::string& full) {
    const std::size_t at = shown.find(kEllipsis);
    // A name shown whole fails as well: the test says something only if the names were really cut.
    if (at == std::string::npos) return false;
    const std::string tail = shown.substr(at + kEllipsis.size());
    // Text must remain on both sides of the ellipsis, and both parts must come from the full name.
    // A tail of "(2)" fits the copy but not the original.
    return at > 0 && !tail.empty() && full.starts_with(shown.substr(0, at)) && full.ends_with(tail);
  };
  std::vector<ui::test::FoundText> field;
  for (const auto& t : ui::test::texts(h.display_list()))
    if (t.text.find(kEllipsis) != std::string::npos) field.push_back(t);
  // The name in the field is the only text expected to be cut while the list is closed, so exactly
  // one hit identifies it.
  ASSERT_EQ(field.size(), 1u);
  EXPECT_TRUE(cut_from(field[0].text, copy)) << field[0].text;

  h.click(field[0].bounds.center());
  // The rows follow the order of the boards, the original first and the copy second, whichever is
  // active.
  const auto rows = ui::test::texts(h.display_list(), ui::Layer::Overlay);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(cut_from(rows[0].text, name)) << rows[0].text;
  EXPECT_TRUE(cut_from(rows[1].text, copy)) << rows[1].text;
  // Compares the visible text directly, since fitting its own full name does not by itself rule
  // out that both rows read the same.
  EXPECT_NE(rows[0].text, rows[1].text);
}

}  // namespace
}  // namespace dashboard
