// The configuration panel's arm of the dashboard update.
#include "src/screen/dashboard/configuration_editor.hpp"
#include "src/screen/dashboard/screen.hpp"

namespace dashboard {

DashboardScreen::Update update_configuration(DashboardScreen&, ConfigureMessage) { return {}; }

}  // namespace dashboard
