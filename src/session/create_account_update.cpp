// The create-account form.
#include "data/environment.hpp"
#include "data/session/account_requests.hpp"
#include "src/session/screen_updates.hpp"
#include "ui/perform.hpp"

namespace session::detail {
namespace {

constexpr std::string_view kTermsPath = "/about/terms";

// Runs when the request finishes and wraps its outcome, token or error, in both message layers, so
// that it comes back through the same update as user input.
SessionMessage created(std::expected<Token, CreateAccountError> result) {
  return {CreateAccountMessage{CreateAccountMessage::Created{std::move(result)}}};
}

// One text field edited: ignored while the request runs, else it replaces the field.
template <class Text>
Update update_field(bool busy, Text& field, Text text, std::optional<CreateAccountError>& error) {
  // Text is std::string for the email and user name and data::Secret for the password, so one body
  // serves all three. An accepted edit also clears the last error, which described the earlier
  // values.
  if (busy) return {};
  field = std::move(text);
  error.reset();
  return {};
}

// A visitor with one overload for each alternative of CreateAccountMessage; std::visit does not
// compile if one is missing. The form lives inside screen.value, so replacing the screen destroys
// it.
struct CreateAccountApply {
  SessionScreen& screen;
  CreateAccountForm& form;
  SessionEffects& effects;

  Update operator()(CreateAccountMessage::EmailChanged& m) {
    return update_field(form.busy, form.email, std::move(m.text), form.error);
  }
  Update operator()(CreateAccountMessage::UsernameChanged& m) {
    return update_field(form.busy, form.user_name, std::move(m.text), form.error);
  }
  Update operator()(CreateAccountMessage::PasswordChanged& m) {
    return update_field(form.busy, form.password, std::move(m.text), form.error);
  }
  Update operator()(CreateAccountMessage::MarketingToggled& m) {
    if (form.busy) return {};
    form.marketing = m.on;
    form.error.reset();
    return {};
  }
  Update operator()(CreateAccountMessage::Submit&) { return submit(); }
  Update operator()(CreateAccountMessage::EnterPressed&) { return submit(); }
  Update operator()(CreateAccountMessage::SignIn&) {
    // This ends the life of the object that form refers to, so nothing may use form afterwards.
    screen.value = SignInForm::make();
    return {};
  }
  Update operator()(CreateAccountMessage::Created& m) {
    // On success busy stays true, so the form ignores further edits while the application leaves
    // these screens.
    if (m.result) return {std::move(*m.result), {}};
    form.error = std::move(m.result.error());
    form.error_reveal.ask();
    form.busy = false;
    return {};
  }
  Update operator()(CreateAccountMessage::TabPressed&) {
    // Email, user name, password, and round again.
    ui::TextInputState* order[] = {&form.email_input, &form.user_name_input, &form.password_input};
    for (std::size_t i = 0; i < 3; ++i) {
      if (!order[i]->is_focused()) continue;
      // All three inputs are reset before one is focused, so no two hold the focus at once. From
      // the password, i is 2 and (2 + 1) % 3 is 0, which leads back to the email. With no field
      // focused, Tab changes nothing.
      for (auto* input : order) *input = {};
      *order[(i + 1) % 3] = ui::TextInputState::focused();
      return {};
    }
    return {};
  }
  Update operator()(CreateAccountMessage::OpenTerms&) {
    effects.open_url(effects.addresses().web_base + std::string(kTermsPath));
    return {};
  }

  Update submit() {
    // The Enter key arrives here without passing the button, so the conditions that the view puts
    // on the button are tested again.
    if (form.busy || form.email.empty() || form.user_name.empty() || form.password.empty())
      return {};
    form.email_input.unfocus();
    form.user_name_input.unfocus();
    form.password_input.unfocus();
    // From here until Created arrives with an error, edits and further submits are ignored.
    form.busy = true;
    form.error.reset();
    return {std::nullopt, ui::Command<SessionMessage>::perform(
                              token::create_account(effects.addresses(), form.email, form.user_name,
                                                    form.password, form.marketing),
                              created)};
  }
};

}  // namespace

Update update_create_account(SessionScreen& screen, CreateAccountForm& form,
                             CreateAccountMessage message, SessionEffects& effects) {
  return std::visit(CreateAccountApply{screen, form, effects}, message.value);
}

}  // namespace session::detail
