#pragma once
// The sign-in page: brand header, the user name and password fields, and either the two actions
// with the form's error (or why the last session ended) below them, or "Signing in..." while a
// sign-in runs.
#include "src/session/forms.hpp"
#include "src/session/messages.hpp"
#include "src/theme/palette.hpp"
#include "ui/element.hpp"

namespace app {

ui::Element<session::SignInMessage> sign_in_page(session::SignInForm& form, const Palette& palette);

}  // namespace app
