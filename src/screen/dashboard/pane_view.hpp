#pragma once
// One pane of the board's grid: an optional title bar (title, and small icon buttons while the
// pointer is over the pane) above the module body.
#include <optional>
#include <string>
#include <string_view>

#include "src/screen/dashboard/screen.hpp"
#include "ui/pane_grid/pane_grid.hpp"

namespace dashboard {

ui::pane_grid::Content<DashboardMessage> view_pane(ui::pane_grid::Pane id, BoardPane& pane,
                                                   std::optional<ui::pane_grid::Focus> focus,
                                                   LoadedState& state,
                                                   const visualization::ThemeHandle& theme);

// A 20 by 20 icon button of the title bar that sends `message` when pressed.
ui::Element<DashboardMessage> title_bar_button(ui::ButtonState& state, std::string_view icon,
                                               float icon_size, DashboardMessage message,
                                               const Palette& palette);

// What a pane's title says: its market (a chart adds its interval), or what the module is.
std::string pane_title(const visualization::PaneState& pane, const data::Catalogue& catalogue);

}  // namespace dashboard
