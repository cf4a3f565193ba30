#pragma once
// The edits of the active board's pane grid and the messages of the pane bodies. Split, close,
// reset, copy and the pastes act on the pane their message names (the one focused when the key or
// button was pressed) while the grid is idle: during a drag or a resize, or once that pane is
// closed, they do nothing.
#include <cstdint>
#include <vector>

#include "src/screen/dashboard/screen.hpp"

namespace dashboard {

// What an edit asks of the update after it: nothing, a stamp, or a stamp and a new subscription
// set.
enum class Edit : std::uint8_t { None, Stamp, StampAndSubscribe };

Edit split_pane(LoadedState& state, ui::pane_grid::Pane pane, ui::pane_grid::Axis axis);
Edit close_pane(LoadedState& state, ui::pane_grid::Pane pane);
Edit reset_layout(LoadedState& state, ui::pane_grid::Pane pane);
Edit drop_pane(LoadedState& state, const ui::pane_grid::DragEvent& event);
void copy_pane(LoadedState& state, ui::pane_grid::Pane pane);
Edit paste(LoadedState& state, ui::pane_grid::Pane pane);
Edit paste_settings(LoadedState& state, ui::pane_grid::Pane pane);
Edit paste_markets(LoadedState& state, ui::pane_grid::Pane pane);
// Focuses the pane and opens the configuration panel on it.
void configure_pane(LoadedState& state, ui::pane_grid::Pane pane);
void focus_adjacent(LoadedState& state, ui::pane_grid::Direction direction);
Edit apply_module_message(LoadedState& state, ui::pane_grid::Pane pane,
                          const visualization::ModuleMessage& message);

// Appends the first candidate not yet listed, unless the list already holds 50 markets; true when
// one was appended.
bool push_unique_bounded(std::vector<MarketId>& list, const std::vector<MarketId>& candidates);

}  // namespace dashboard
