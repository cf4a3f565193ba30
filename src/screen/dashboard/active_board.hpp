#pragma once
// The selected board as a live pane grid of module states. Its saved form is made on demand from
// the panes' settings (modules written by a newer version travel through unchanged).
#include <optional>
#include <string>

#include "data/dashboard/dashboard.hpp"
#include "data/stream/topic.hpp"
#include "src/screen/dashboard/configuration_editor.hpp"
#include "src/visualization/pane_state.hpp"
#include "ui/pane_grid/state.hpp"
#include "ui/widget/button.hpp"

namespace dashboard {

struct BoardPane {
  visualization::PaneState state;
  // The title bar's buttons; never saved.
  ui::ButtonState close{};
  ui::ButtonState configure{};
  ui::ButtonState split_horizontal{};
  ui::ButtonState split_vertical{};

  explicit BoardPane(visualization::PaneState module) : state(std::move(module)) {}
  static BoardPane from_module(const Module& module);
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

// The saved tree of a layout node: splits with their current ratios, panes as saved modules (a
// leaf without a pane as an empty module).
Content save_layout(const PaneGrid& grid, const ui::pane_grid::Node& node);

// The (topic, market) pairs the panes of a grid need from the stream.
stream::TopicSet wanted_topics(const PaneGrid& grid);

}  // namespace dashboard
