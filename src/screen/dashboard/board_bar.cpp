// The board bar's arm of the dashboard update. The boards keep their order; selecting one only
// moves the split between the boards before and after the active one.
#include "src/screen/dashboard/board_bar.hpp"

#include <algorithm>
#include <iterator>

#include "src/screen/dashboard/screen.hpp"
#include "src/screen/dashboard/typed_name.hpp"

namespace dashboard {

namespace {

using Update = DashboardScreen::Update;

Update stamped_and_subscribed(DashboardScreen& screen) {
  screen.stamp();
  return Update::stay(screen.subscribe());
}

// The board at `chosen` of `previous` becomes active; the boards after it and the old active
// board move to the front of `next`.
void activate_previous(LoadedState& s, std::size_t chosen) {
  std::vector<Board> next;
  next.reserve(s.previous.size() - chosen + s.next.size());
  std::move(s.previous.begin() + static_cast<std::ptrdiff_t>(chosen) + 1, s.previous.end(),
            std::back_inserter(next));
  next.push_back(s.board.into_board());
  std::move(s.next.begin(), s.next.end(), std::back_inserter(next));
  Board board = std::move(s.previous[chosen]);
  s.previous.resize(chosen);
  s.next = std::move(next);
  s.board = ActiveBoard::from_board(board);
}

// The board at `chosen` of `next` becomes active; the old active board and the boards before it
// move to the end of `previous`.
void activate_next(LoadedState& s, std::size_t chosen) {
  const auto end = s.next.begin() + static_cast<std::ptrdiff_t>(chosen);
  s.previous.push_back(s.board.into_board());
  std::move(s.next.begin(), end, std::back_inserter(s.previous));
  Board board = std::move(*end);
  s.next.erase(s.next.begin(), end + 1);
  s.board = ActiveBoard::from_board(board);
}

void select(LoadedState& s, const BoardChoice& choice) {
  if (auto i = position_board(s.previous, choice.name, choice.id))
    activate_previous(s, *i);
  else if (auto j = position_board(s.next, choice.name, choice.id))
    activate_next(s, *j);
}

struct Arm {
  DashboardScreen& screen;
  LoadedState& s;

  Update operator()(BoardMessage::Select& m) {
    select(s, m.choice);
    return stamped_and_subscribed(screen);
  }
  Update operator()(BoardMessage::New&) { return naming(true); }
  Update operator()(BoardMessage::SaveAs&) { return naming(false); }
  Update naming(bool new_board) {
    // The suggestion is within the limit too, however long the board's own name is.
    constexpr std::string_view kCopyMark = " (2)";
    s.board_editor.state = BoardEditor::Naming{
        new_board,
        cut_to(s.board.name, kTypedNameLimit - kCopyMark.size()).append(kCopyMark),
        ui::TextInputState::focused(),
        {}};
    return {};
  }
  Update operator()(BoardMessage::NameChanged& m) {
    if (auto* naming = std::get_if<BoardEditor::Naming>(&s.board_editor.state))
      naming->name = bounded_edit(naming->name, std::move(m.text));
    return {};
  }
  Update operator()(BoardMessage::SubmitName&) {
    auto* naming = std::get_if<BoardEditor::Naming>(&s.board_editor.state);
    if (!naming) return {};
    Board board{Uuid::new_v4(), std::move(naming->name),
                naming->new_board ? leaf(Module{}) : s.board.into_board().content};
    s.board_editor.state = BoardEditor::Idle{};
    const BoardChoice choice{board.name, board.id};
    s.next.push_back(std::move(board));
    select(s, choice);
    return stamped_and_subscribed(screen);
  }
  Update operator()(BoardMessage::CancelName&) { return idle(); }
  Update operator()(BoardMessage::CancelDelete&) { return idle(); }
  Update idle() {
    s.board_editor.state = BoardEditor::Idle{};
    return {};
  }
  Update operator()(BoardMessage::Delete&) {
    s.board_editor.state = BoardEditor::ConfirmDelete{s.board.name, {}, {}};
    return {};
  }
  Update operator()(BoardMessage::ConfirmDelete&) {
    s.board_editor.state = BoardEditor::Idle{};
    if (!s.previous.empty()) {
      s.board = ActiveBoard::from_board(s.previous.back());
      s.previous.pop_back();
    } else if (!s.next.empty()) {
      s.board = ActiveBoard::from_board(s.next.front());
      s.next.erase(s.next.begin());
    }
    return stamped_and_subscribed(screen);
  }
};

}  // namespace

BoardMessage board_name_changed(std::string text) {
  return BoardMessage{BoardMessage::NameChanged{std::move(text)}};
}

std::optional<std::size_t> position_board(std::span<const Board> boards, std::string_view name,
                                          const Uuid& id) {
  const auto it = std::ranges::find_if(
      boards, [&](const Board& board) { return board.name == name && board.id == id; });
  if (it == boards.end()) return std::nullopt;
  return static_cast<std::size_t>(it - boards.begin());
}

DashboardScreen::Update update_board(DashboardScreen& screen, BoardMessage message) {
  if (!screen.loaded) return {};
  return std::visit(Arm{screen, *screen.loaded}, message.value);
}

}  // namespace dashboard
