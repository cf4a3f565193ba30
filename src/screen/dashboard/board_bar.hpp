#pragma once
// The board bar: the pick list of boards, and naming or deleting a board.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/screen/dashboard/active_board.hpp"
#include "src/screen/dashboard/board_message.hpp"
#include "src/theme/palette.hpp"
#include "ui/element.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/pick_list.hpp"
#include "ui/widget/text_input.hpp"

namespace dashboard {

struct BoardEditor {
  struct Idle {
    ui::ButtonState new_board;
    ui::ButtonState save_as;
    ui::ButtonState remove;
    ui::PickListState boards;
  };
  struct Naming {
    bool new_board = true;  // false: a copy of the active board
    std::string name;
    ui::TextInputState input;
    ui::ButtonState cancel;
  };
  struct ConfirmDelete {
    std::string name;
    ui::ButtonState confirm;
    ui::ButtonState cancel;
  };
  std::variant<Idle, Naming, ConfirmDelete> state;

  // The boards in list order: `previous`, the active one, `next`.
  ui::Element<BoardMessage> view(const std::vector<Board>& previous, const ActiveBoard& active,
                                 const std::vector<Board>& next, const Palette& palette);
};

BoardMessage board_name_changed(std::string text);

// The index of the first board with both this name and this id.
std::optional<std::size_t> position_board(std::span<const Board> boards, std::string_view name,
                                          const Uuid& id);

}  // namespace dashboard
