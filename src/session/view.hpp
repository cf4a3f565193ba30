#pragma once
// The second-factor and create-account pages. Each view reads its form and lends it the widget
// states for one pass; it changes nothing else. The theme is the application's shared palette
// with its seven colours.
#include "src/session/forms.hpp"
#include "src/session/messages.hpp"
#include "src/theme/theme_handle.hpp"
#include "ui/element.hpp"

namespace session {

ui::Element<SecondFactorMessage> view_second_factor(SecondFactorForm& form,
                                                    const ThemeHandle& theme);
ui::Element<CreateAccountMessage> view_create_account(CreateAccountForm& form,
                                                      const ThemeHandle& theme);

}  // namespace session
