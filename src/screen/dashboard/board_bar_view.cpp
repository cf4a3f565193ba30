// The board bar's view: the pick list with "New", "Save as..." and "Delete"; the name input while
// naming; the question while a deletion waits for its confirmation.
#include "src/font.hpp"
#include "src/screen/dashboard/board_bar.hpp"
#include "src/style/button.hpp"
#include "src/style/pick_list.hpp"
#include "src/style/text_input.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace dashboard {

namespace {

using M = BoardMessage;

inline constexpr float kSpacing = 8;
inline constexpr float kPadding = 8;
inline constexpr float kNameWidth = 300;
inline constexpr float kMostPickListWidth = 240;
// At least this wide: the default font's "Delete" and "Cancel" need more at padding 8.
inline constexpr float kConfirmWidth = 60;

template <class Style>
ui::Button<M> bar_button(ui::ButtonState& state, ui::Text label, const Style& style, M message) {
  return ui::button<M>(state, std::move(label))
      .padding(kPadding)
      .style(style)
      .on_press(std::move(message));
}

ui::Text sans(std::string label) { return ui::text(std::move(label)).font(Font::DM_SANS_REGULAR); }

std::vector<ui::Element<M>> idle(BoardEditor::Idle& idle, const std::vector<Board>& previous,
                                 const ActiveBoard& active, const std::vector<Board>& next,
                                 const Palette& p) {
  std::vector<BoardChoice> choices;
  choices.reserve(previous.size() + 1 + next.size());
  for (const Board& board : previous) choices.push_back({board.name, board.id});
  std::optional<BoardChoice> selected = BoardChoice{active.name, active.id};
  choices.push_back(*selected);
  for (const Board& board : next) choices.push_back({board.name, board.id});
  const bool deletable = choices.size() >= 2;

  std::vector<ui::Element<M>> children;
  // At most so wide, and narrower still where the buttons need the room: a long name is cut in
  // its middle instead of pushing the buttons and the menu out of the window, so that names which
  // differ only at their end (a name and its " (2)" copy) still read apart.
  children.push_back(
      ui::container<M>(ui::pick_list<M>(idle.boards, std::move(choices), std::move(selected),
                                        [](BoardChoice c) { return M{M::Select{std::move(c)}}; })
                           .font(Font::DM_SANS_REGULAR)
                           .padding(kPadding)
                           .cut(ui::Cut::Middle)
                           .style(PickListStyle{p}))
          .max_width(kMostPickListWidth));
  children.push_back(bar_button(idle.new_board, sans("New"), SecondaryButtonStyle{p}, M{M::New{}}));
  children.push_back(
      bar_button(idle.save_as, sans("Save as..."), SecondaryButtonStyle{p}, M{M::SaveAs{}}));
  if (deletable)
    children.push_back(
        bar_button(idle.remove, sans("Delete"), DangerButtonStyle{p}, M{M::Delete{}}));
  return children;
}

std::vector<ui::Element<M>> naming(BoardEditor::Naming& naming, const Palette& p) {
  std::vector<ui::Element<M>> children;
  children.push_back(
      ui::text_input(naming.input, "Type a name for the board...", naming.name, &board_name_changed)
          .width(ui::Length(kNameWidth))
          .padding(kPadding)
          .style(ThemedTextInputStyle{p})
          .on_submit(M{M::SubmitName{}}));
  children.push_back(
      bar_button(naming.cancel, ui::text("Cancel"), SecondaryButtonStyle{p}, M{M::CancelName{}}));
  return children;
}

std::vector<ui::Element<M>> confirm_delete(BoardEditor::ConfirmDelete& confirm, const Palette& p) {
  std::vector<ui::Element<M>> children;
  children.push_back(ui::text("Delete board " + confirm.name + "?"));
  children.push_back(
      bar_button(confirm.confirm, ui::text("Delete"), DangerButtonStyle{p}, M{M::ConfirmDelete{}})
          .min_width(kConfirmWidth));
  children.push_back(
      bar_button(confirm.cancel, ui::text("Cancel"), SecondaryButtonStyle{p}, M{M::CancelDelete{}})
          .min_width(kConfirmWidth));
  return children;
}

}  // namespace

ui::Element<BoardMessage> BoardEditor::view(const std::vector<Board>& previous,
                                            const ActiveBoard& active,
                                            const std::vector<Board>& next, const Palette& p) {
  auto children = std::visit(
      [&]<class S>(S& s) {
        if constexpr (std::is_same_v<S, Idle>)
          return idle(s, previous, active, next, p);
        else if constexpr (std::is_same_v<S, Naming>)
          return naming(s, p);
        else
          return confirm_delete(s, p);
      },
      state);
  return ui::row<M>(std::move(children))
      .spacing(kSpacing)
      .align_items(ui::Alignment::Center)
      .leading_gives_way();  // the buttons keep their size; the list or the name field narrows
}

}  // namespace dashboard
