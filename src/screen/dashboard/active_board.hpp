#pragma once
// The selected board as a live pane grid. Each pane keeps the saved module it came from next to
// its runtime state, so that a board goes back to its saved form without loss (modules written
// by a newer version included).
#include <array>
#include <optional>
#include <string>

#include "data/dashboard/dashboard.hpp"
#include "data/market_update.hpp"
#include "data/stream/topic.hpp"
#include "src/screen/dashboard/configuration_editor.hpp"
#include "src/visualization/pane_state.hpp"
#include "ui/pane_grid/state.hpp"
#include "ui/widget/button.hpp"

namespace dashboard {

struct BoardPane {
  Module module;
  visualization::PaneState state;
  // The title bar's split-down, split-right and close buttons.
  std::array<ui::ButtonState, 3> controls{};

  explicit BoardPane(Module saved)
      : module(std::move(saved)), state(visualization::PaneState::from_module(module)) {}
};

using PaneGrid = ui::pane_grid::State<BoardPane>;

struct ActiveBoard {
  Uuid id;
  std::string name;
  PaneGrid grid;
  // The configuration panel's editor and the pane it was built for; rebuilt on its next use.
  std::optional<ConfigurationEditor> editor;
  ui::pane_grid::Pane editor_pane{};

  // The focus goes to the first pane of the layout.
  static ActiveBoard from_board(const Board& board);
  Board into_board() const;
};

// A saved layout tree as a pane grid configuration.
ui::pane_grid::Configuration<BoardPane> build_pane_layout(const Content& content);

// The (topic, market) pairs the panes of a grid need from the stream.
stream::TopicSet wanted_topics(const PaneGrid& grid);

// Drops the drawings of the panes the update makes stale; called before the update is applied.
void invalidate_panes(PaneGrid& grid, const data::MarketUpdate& update);

}  // namespace dashboard
