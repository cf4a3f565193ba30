/*
 * Builds the sign-in form's widgets from the SignInForm it is given and turns typing and presses
 * into SignInMessages. The form is taken by mutable reference because the inputs, buttons and
 * notice are handed their widget state from it; the code here assigns nothing to it. A change
 * therefore shows when the page is next built from an updated form. The form's status picks what
 * stands below the fields, and the fields themselves are built alike in either case.
 */
#include "src/app/sign_in_page.hpp"

#include "src/font.hpp"
#include "src/session/error_texts.hpp"
#include "src/style/button.hpp"
#include "src/style/text_input.hpp"
#include "src/widget/brand_header.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text.hpp"
#include "ui/widget/text_input.hpp"

namespace app {

namespace {

using session::SignInMessage;
using M = SignInMessage;

constexpr float kFormWidth = 325;
constexpr float kFieldPadding = 10;
constexpr float kFieldTextSize = 20;
constexpr const char* kSessionEndedText = "Your session has ended. Please sign in again.";

// The text is copied into a string, so the view passed in need not outlive the call.
ui::Element<M> label(std::string_view content, float size) {
  return ui::text(std::string(content))
      .font(Font::DM_SANS_REGULAR)
      .size(size)
      .horizontal_alignment(ui::HorizontalAlignment::Center);
}

// Idle is passed separately because the Create Account button's state lives in that alternative
// and so exists just while the status is Idle. The Sign in button's state belongs to the form
// itself.
ui::Element<M> actions(session::SignInForm& form, session::SignInForm::Idle& idle,
                       const Palette& palette) {
  auto create = ui::button<M>(idle.create_account_button, label("Create Account", 16))
                    .padding(10)
                    .style(SecondaryButtonStyle{palette})
                    .on_press(M{M::CreateAccount{}});
  // No on_press is set here: the press message is attached below, once both fields are known to be
  // filled.
  auto sign_in = ui::button<M>(form.sign_in_button, label("Sign in", 20))
                     .padding(10)
                     .style(PrimaryButtonStyle{palette});
  // Enabled only with both fields filled; the update reads them when the press arrives.
  if (!form.user_name.empty() && !form.password.expose().empty()) sign_in.on_press(M{M::Submit{}});
  // The filling space takes up the spare width and pushes the two buttons to opposite ends of the
  // row.
  auto buttons = ui::row<M>({std::move(create), ui::space(ui::Length::Fill), std::move(sign_in)})
                     .width(ui::Length::Fill)
                     .align_items(ui::Alignment::Center);
  auto column = ui::column<M>({std::move(buttons)}).spacing(20).width(ui::Length::Fill);
  // At most one notice is shown, and the error wins: with both error and session_ended set, the
  // ended session goes unmentioned. That is why both branches can share notice_reveal. With
  // neither set, the column holds the buttons alone.
  if (form.error)
    column.push(ui::reveal<M>(form.notice_reveal,
                              ui::text(std::string(session::login_error_text(*form.error)))
                                  .font(Font::DM_SANS_REGULAR)
                                  .color(palette.negative())));
  else if (form.session_ended)
    column.push(
        ui::reveal<M>(form.notice_reveal, ui::text(kSessionEndedText).font(Font::DM_SANS_REGULAR)));
  return column;
}

}  // namespace

ui::Element<M> sign_in_page(session::SignInForm& form, const Palette& palette) {
  auto user =
      ui::text_input(form.user_name_input, "Username", form.user_name,
                     [](std::string text) { return M{M::UsernameChanged{std::move(text)}}; })
          .padding(kFieldPadding)
          .size(kFieldTextSize)
          .width(ui::Length::Fill)
          .style(TextInputStyle{});
  auto password = ui::text_input(form.password_input, "Password", form.password.expose(),
                                 [](std::string text) {
                                   // The typed text is moved straight into a Secret, so the
                                   // message carries the password wrapped rather than as a plain
                                   // string.
                                   return M{M::PasswordChanged{data::Secret(std::move(text))}};
                                 })
                      .secure(true)
                      .secret(true)
                      .padding(kFieldPadding)
                      .size(kFieldTextSize)
                      .width(ui::Length::Fill)
                      .style(TextInputStyle{});
  // Both branches must have one type, hence the explicit Element around the text. The get cannot
  // throw, since it is evaluated only after holds_alternative has found Idle.
  ui::Element<M> bottom =
      std::holds_alternative<session::SignInForm::Idle>(form.status)
          ? actions(form, std::get<session::SignInForm::Idle>(form.status), palette)
          : ui::Element<M>(ui::text("Signing in...")
                               .font(Font::DM_SANS_REGULAR)
                               .size(20)
                               .width(ui::Length::Fill)
                               .horizontal_alignment(ui::HorizontalAlignment::Right));
  auto fields =
      ui::column<M>(
          {ui::text("Sign in with your Vantorra account").font(Font::DM_SANS_REGULAR).size(22),
           std::move(user), std::move(password), std::move(bottom)})
          .spacing(20)
          .width(kFormWidth);
  return ui::column<M>({widget::brand_header<M>(palette), std::move(fields)}).spacing(40);
}

}  // namespace app
