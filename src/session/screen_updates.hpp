#pragma once
// The update of each signed-out screen; `update` (screen.cpp) matches a message to its screen
// first. Each may replace the whole screen, so each receives the screen besides its form.
#include "src/session/screen.hpp"

namespace session::detail {

Update update_sign_in(SessionScreen& screen, SignInForm& form, SignInMessage message,
                      SessionEffects& effects);
Update update_second_factor(SecondFactorForm& form, SecondFactorMessage message,
                            SessionEffects& effects);
Update update_create_account(SessionScreen& screen, CreateAccountForm& form,
                             CreateAccountMessage message, SessionEffects& effects);

// The second-factor screen that a password sign-in opens, with the work it starts.
std::pair<SecondFactorForm, ui::Command<SessionMessage>> open_second_factor(
    SecondFactorStart start, SessionEffects& effects);

}  // namespace session::detail
