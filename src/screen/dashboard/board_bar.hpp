#pragma once
// The board bar: the pick list of boards, and naming or deleting a board.
#include "src/screen/dashboard/board_message.hpp"

namespace dashboard {

struct BoardEditor {};

}  // namespace dashboard
