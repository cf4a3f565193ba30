// The board bar's arm of the dashboard update.
#include "src/screen/dashboard/board_bar.hpp"

#include "src/screen/dashboard/screen.hpp"

namespace dashboard {

DashboardScreen::Update update_board(DashboardScreen&, BoardMessage) { return {}; }

}  // namespace dashboard
