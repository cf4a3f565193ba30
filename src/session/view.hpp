#pragma once
// The second-factor and create-account pages. Each view reads its form and lends it the widget
// states for one pass; it changes nothing else. The theme is the application's shared palette
// with its seven colours.
#include <memory>

#include "src/session/forms.hpp"
#include "src/session/messages.hpp"
#include "src/theme/palette.hpp"
#include "ui/element.hpp"

namespace session {

struct SessionTheme {
  SharedPalette palette;
  const Theme* theme = nullptr;
};

ui::Element<SecondFactorMessage> view_second_factor(SecondFactorForm& form,
                                                    const SessionTheme& theme);
ui::Element<CreateAccountMessage> view_create_account(CreateAccountForm& form,
                                                      const SessionTheme& theme);

}  // namespace session
