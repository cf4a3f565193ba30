#pragma once
// One pane of the board's grid: its title bar and its module body.
#include <optional>

#include "src/screen/dashboard/screen.hpp"
#include "ui/pane_grid/pane_grid.hpp"

namespace dashboard {

ui::pane_grid::Content<DashboardMessage> pane_content(ui::pane_grid::Pane id, BoardPane& pane,
                                                      LoadedState& state,
                                                      std::optional<ui::pane_grid::Focus> focus,
                                                      const visualization::ThemeHandle& theme);

}  // namespace dashboard
