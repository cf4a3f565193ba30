#pragma once
// The edits of the active board's pane grid and the messages of the pane bodies. Split, close,
// copy and the pastes act on the focused pane of an idle grid; during a drag or a resize there is
// none.
#include <cstdint>
#include <vector>

#include "src/screen/dashboard/screen.hpp"

namespace dashboard {

// What an edit asks of the update after it: nothing, a stamp, or a stamp and a new subscription
// set.
enum class Edit : std::uint8_t { None, Stamp, StampAndSubscribe };

Edit split_focused(LoadedState& state, ui::pane_grid::Axis axis);
Edit close_focused(LoadedState& state);
Edit reset_layout(LoadedState& state);
Edit drop_pane(LoadedState& state, const ui::pane_grid::DragEvent& event);
void copy_focused(LoadedState& state);
Edit paste(LoadedState& state);
Edit paste_settings(LoadedState& state);
Edit paste_markets(LoadedState& state);
void focus_adjacent(LoadedState& state, ui::pane_grid::Direction direction);
Edit apply_module_message(LoadedState& state, ui::pane_grid::Pane pane,
                          const visualization::ModuleMessage& message);

// Appends the first candidate not yet listed, unless the list already holds 50 markets; true when
// one was appended.
bool push_unique_bounded(std::vector<MarketId>& list, const std::vector<MarketId>& candidates);

}  // namespace dashboard
