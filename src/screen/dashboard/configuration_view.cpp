// The configuration panel's view.
#include "src/screen/dashboard/configuration_view.hpp"

#include "ui/widget/space.hpp"

namespace dashboard {

std::optional<ConfigurationTarget> configuration_target(ActiveBoard&, const data::Catalogue&) {
  return std::nullopt;
}

ui::Element<ConfigureMessage> view_configuration(ConfigurationEditor&, const data::Catalogue&,
                                                 BoardPane&, const Palette&) {
  return ui::Space::with_width(ui::Length::Shrink);
}

}  // namespace dashboard
