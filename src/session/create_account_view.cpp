// The create-account page.
#include "src/session/error_texts.hpp"
#include "src/session/view.hpp"
#include "src/session/view_parts.hpp"
#include "src/style/checkbox.hpp"
#include "src/widget/brand_header.hpp"
#include "ui/widget/checkbox.hpp"

namespace session {
namespace {

using namespace detail;
using M = CreateAccountMessage;

// While the request runs, a line of text replaces both buttons and the error line, so neither
// creating an account nor going to sign-in can be pressed.
ui::Element<M> actions(CreateAccountForm& form, const Palette& palette) {
  if (form.busy) return busy_text<M>("Creating account...");
  // Without a value the create button has no message to send. It gets one when all three fields
  // are filled, the same test that submit() makes in the update.
  std::optional<M> submit;
  if (!form.email.empty() && !form.user_name.empty() && !form.password.empty())
    submit = M{M::Submit{}};
  auto row = ui::row<M>({action_button<M>(form.create_account_button, "Create Account", kActionSize,
                                          PrimaryButtonStyle{palette}, std::move(submit)),
                         ui::space(ui::Length::Fill),
                         action_button<M>(form.sign_in_button, "Sign in", 16,
                                          SecondaryButtonStyle{palette}, M{M::SignIn{}})})
                 .width(ui::Length::Fill)
                 .align_items(ui::Alignment::Center);
  auto column = ui::column<M>({std::move(row)}).spacing(kFormSpacing).width(ui::Length::Fill);
  // The error goes below the buttons, wrapped in a reveal tied to error_reveal. The update asks
  // that state for a scroll each time an error arrives, so the line comes into view even in a low
  // window.
  if (form.error)
    column.push(ui::reveal<M>(form.error_reveal,
                              error_line(create_account_error_text(*form.error), palette)));
  return column;
}

}  // namespace

// Takes the form by mutable reference because the widgets work on the input and button states
// stored in it. The typed values are passed to the inputs afresh on each build, and an edit shows
// once the update has stored it.
ui::Element<CreateAccountMessage> view_create_account(CreateAccountForm& form,
                                                      const ThemeHandle& theme) {
  const Palette& palette = *theme.palette;
  auto email = form_input(form.email_input, "Email", form.email,
                          [](std::string text) { return M{M::EmailChanged{std::move(text)}}; });
  auto user = form_input(form.user_name_input, "Username", form.user_name,
                         [](std::string text) { return M{M::UsernameChanged{std::move(text)}}; });
  // The input works on plain text, so the secret is exposed for it, and secret_from turns the
  // edited text back into a Secret before it enters the message.
  auto password =
      form_input(form.password_input, "Password", form.password.expose(),
                 [](std::string text) { return M{M::PasswordChanged{secret_from(text)}}; })
          .secure(true)
          .secret(true);
  // Starts unticked, since the form's marketing flag defaults to false. The handler sends the new
  // value rather than a request to flip, so the update just stores it.
  auto marketing = ui::checkbox<M>(form.marketing, "Email me product updates",
                                   [](bool on) { return M{M::MarketingToggled{on}}; })
                       .font(Font::DM_SANS_REGULAR)
                       .size(20)
                       .spacing(15)
                       .style(CheckboxStyle{palette});
  auto terms =
      ui::column<M>({ui::text("By creating an account, you are agreeing to the")
                         .font(Font::DM_SANS_REGULAR)
                         .size(16),
                     link_button<M>(form.terms_button, "Terms.", palette, M{M::OpenTerms{}})})
          .spacing(0);
  // The fields stand in the order that Tab follows in the update: email, user name, password. A
  // change here needs the same change there.
  auto body = form_column<M>({title("Create Account"), std::move(email), std::move(user),
                              std::move(password), std::move(marketing), std::move(terms),
                              actions(form, palette)});
  return ui::column<M>({widget::brand_header<M>(palette), std::move(body)}).spacing(40);
}

}  // namespace session
