// The second-factor pages: security key, one-time code, recovery code.
#include "src/session/error_texts.hpp"
#include "src/session/view.hpp"
#include "src/session/view_parts.hpp"

namespace session {
namespace {

using namespace detail;

// Sets no message, so the button stays disabled until the caller adds on_press. The style holds a
// reference to the palette, not a copy, so the palette must outlive the button.
template <class M>
ui::Button<M> secondary_button(ui::ButtonState& state, std::string label, const Palette& palette) {
  return ui::button<M>(
             state, ui::Element<M>(
                        ui::text(std::move(label)).font(Font::DM_SANS_REGULAR).size(kActionSize)))
      .padding(kButtonPadding)
      .style(SecondaryButtonStyle{palette});
}

// Chooses what to offer from two facts: whether the login is already running, and whether the key
// is still being waited for. The button states live in the page, so the page must stay in place
// while the element is in use.
ui::Element<SecurityKeyMessage> security_key_page(SecondFactorForm::SecurityKey& page,
                                                  const Palette& palette) {
  using M = SecurityKeyMessage;
  // Returns before any button is built, so once the login runs the user can't start a retry,
  // switch method or leave through the link.
  if (page.logging_in)
    return ui::text("Logging in...")
        .size(kActionSize)
        .horizontal_alignment(ui::HorizontalAlignment::Center);
  auto actions = ui::row<M>({}).spacing(10).width(ui::Length::Fill);
  if (page.code_alternative)
    actions.push(secondary_button<M>(page.use_another_button, "Use another method", palette)
                     .on_press(M{M::UseAnotherMethod{}}));
  // A retry makes sense only once the wait is over, so every status except Waiting gets the
  // button. The filling space before it keeps it at the right edge, with or without "Use another
  // method" on the left. While waiting with no other method, the row is empty.
  if (!std::holds_alternative<KeyStatus::Waiting>(page.status.value)) {
    actions.push(ui::space(ui::Length::Fill));
    actions.push(secondary_button<M>(page.try_again_button, "Try again", palette)
                     .on_press(M{M::TryAgain{}}));
  }
  return form_column<M>(
      {title(std::string(key_status_text(page.status))),
       link_button<M>(page.lost_device_button, "Lost device?", palette, M{M::LostDevice{}}),
       std::move(actions)});
}

// "Validating..." while the request runs, else the "Submit" button and the error below it.
template <class M>
ui::Element<M> submit_area(SubmitStatus& status, const std::optional<MfaError>& error,
                           ui::RevealState& error_reveal, std::optional<M> submit,
                           const Palette& palette) {
  // The submit button's state is stored inside Idle, so the button can be drawn in that status
  // alone; any other status counts as running. The early return also hides an earlier error until
  // the status is Idle again.
  auto* idle = std::get_if<SubmitStatus::Idle>(&status.value);
  if (idle == nullptr) return busy_text<M>("Validating...");
  auto label = ui::text("Submit")
                   .font(Font::DM_SANS_REGULAR)
                   .size(kActionSize)
                   .color(ui::Color{1, 1, 1, 1})
                   .horizontal_alignment(ui::HorizontalAlignment::Center);
  auto button = ui::button<M>(idle->submit_button, ui::Element<M>(std::move(label)))
                    .padding(kButtonPadding)
                    .style(PrimaryButtonStyle{palette});
  // Without a message the button is still drawn, but disabled. That is how an incomplete code
  // shows.
  if (submit) button.on_press(std::move(*submit));
  // The filling space pushes the button to the right edge, where busy_text puts its words, so the
  // two swap in place.
  auto row = ui::row<M>({ui::space(ui::Length::Fill), std::move(button)}).width(ui::Length::Fill);
  if (!error) return row;
  return ui::column<M>(
             {std::move(row),
              ui::reveal<M>(error_reveal, error_line(mfa_error_text(*error), palette).size(16))})
      .spacing(kFormSpacing);
}

// Builds the submit message once and hands it to both the Enter key and the button, so neither can
// submit when the other can't.
ui::Element<CodeMessage> code_page(SecondFactorForm::Code& page, const Palette& palette) {
  using M = CodeMessage;
  std::optional<M> submit;
  // Stays empty while a request runs or the code is incomplete, which blocks a second request for
  // the same code.
  if (!page.status.submitting() && page.code_complete()) submit = M{M::Submit{}};
  // The field shows the code held by the page, so an edit appears only after CodeChanged has been
  // handled. The callback owns its text, which secret_from wipes once the secret is made.
  auto input = form_input(page.code_input, "MFA code", page.code.expose(), [](std::string text) {
                 return M{M::CodeChanged{secret_from(text)}};
               }).secret(true);
  // Copies the message, because submit is moved into submit_area further down.
  if (submit) input.on_submit(*submit);
  return form_column<M>(
      {title("Please enter your MFA code to continue"), std::move(input),
       // The service completes the session with a valid code: leaving for the recovery page
       // while one is checked would throw that session away and leave every recovery code
       // refused.
       link_button<M>(page.lost_device_button, "Lost device?", palette,
                      page.status.submitting() ? std::nullopt : std::optional(M{M::LostDevice{}})),
       submit_area<M>(page.status, page.error, page.error_reveal, std::move(submit), palette)});
}

// Works like code_page, with the same condition for Enter and the button, but has no link to
// another page.
ui::Element<RecoveryMessage> recovery_page(SecondFactorForm::Recovery& page,
                                           const Palette& palette) {
  using M = RecoveryMessage;
  std::optional<M> submit;
  if (!page.status.submitting() && page.code_complete()) submit = M{M::Submit{}};
  auto input = form_input(page.recovery_input, "Recovery code", page.recovery_code.expose(),
                          [](std::string text) { return M{M::CodeChanged{secret_from(text)}}; })
                   .secret(true);
  // A copy again: the original is still needed for the button below.
  if (submit) input.on_submit(*submit);
  return form_column<M>(
      {title("Please enter your recovery code to continue")
           .horizontal_alignment(ui::HorizontalAlignment::Center),
       std::move(input),
       ui::text("If you have lost the device you used to set up MFA you can still log in to your "
                "account using one of your recovery codes. You were given these codes when you "
                "first set up MFA.")
           .font(Font::DM_SANS_REGULAR)
           .size(14),
       submit_area<M>(page.status, page.error, page.error_reveal, std::move(submit), palette)});
}

// These three wrap a page's own message in the form's message type, the parameter type deciding
// which alternative is held. They are plain functions so that their addresses can be given to map.
SecondFactorMessage lift_key(SecurityKeyMessage m) { return {std::move(m)}; }
SecondFactorMessage lift_code(CodeMessage m) { return {std::move(m)}; }
SecondFactorMessage lift_recovery(RecoveryMessage m) { return {std::move(m)}; }

}  // namespace

// Draws the one page the form holds and lifts its messages to SecondFactorMessage, so callers
// handle a single type. The form is taken by mutable reference because the pages lend out their
// widget states.
ui::Element<SecondFactorMessage> view_second_factor(SecondFactorForm& form,
                                                    const ThemeHandle& theme) {
  // The styles keep this reference, so the palette must be non-null and live as long as the
  // returned element.
  const Palette& palette = *theme.palette;
  if (auto* page = std::get_if<SecondFactorForm::SecurityKey>(&form.page))
    return security_key_page(*page, palette).map(&lift_key);
  if (auto* page = std::get_if<SecondFactorForm::Code>(&form.page))
    return code_page(*page, palette).map(&lift_code);
  // Recovery is taken as the only page left. If another alternative were added without its own
  // branch above, std::get would throw here.
  return recovery_page(std::get<SecondFactorForm::Recovery>(form.page), palette)
      .map(&lift_recovery);
}

}  // namespace session
