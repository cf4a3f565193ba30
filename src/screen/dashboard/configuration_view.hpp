#pragma once
// The configuration panel's widgets for one pane, built from its editor.
#include "data/market.hpp"
#include "src/screen/dashboard/active_board.hpp"
#include "src/screen/dashboard/configure_message.hpp"
#include "src/theme/palette.hpp"
#include "ui/element.hpp"

namespace dashboard {

// The pane the panel edits and its editor (built on first use), or nothing.
struct ConfigurationTarget {
  BoardPane& pane;
  ConfigurationEditor& editor;
};
std::optional<ConfigurationTarget> configuration_target(ActiveBoard& board,
                                                        const data::Catalogue& catalogue);

ui::Element<ConfigureMessage> view_configuration(ConfigurationEditor& editor,
                                                 const data::Catalogue& catalogue, BoardPane& pane,
                                                 const Palette& palette);

}  // namespace dashboard
