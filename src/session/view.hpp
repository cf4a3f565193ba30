#pragma once
// The signed-out pages. Each view reads its form and lends it the widget states for one pass; it
// changes nothing else. The theme is the application's shared palette with its seven colours.
#include <memory>

#include "src/session/forms.hpp"
#include "src/session/messages.hpp"
#include "ui/element.hpp"

struct Palette;
struct Theme;

namespace session {

struct SessionTheme {
  std::shared_ptr<const Palette> palette;
  const Theme* theme = nullptr;
};

ui::Element<SignInMessage> sign_in_page(SignInForm& form, const SessionTheme& theme);
ui::Element<SecondFactorMessage> view_second_factor(SecondFactorForm& form,
                                                    const SessionTheme& theme);
ui::Element<CreateAccountMessage> view_create_account(CreateAccountForm& form,
                                                      const SessionTheme& theme);

// The page of the screen shown, its messages lifted to SessionMessage (not yet centred).
ui::Element<SessionMessage> view(SessionScreen& screen, const SessionTheme& theme);

}  // namespace session
