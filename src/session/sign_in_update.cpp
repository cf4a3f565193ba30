// The password sign-in form.
#include "data/session/login.hpp"
#include "src/session/screen_updates.hpp"
#include "ui/perform.hpp"

namespace session::detail {
namespace {

SessionMessage login_result(std::expected<LoginOutcome, LoginError> result) {
  return {SignInMessage{SignInMessage::LoginResult{std::move(result)}}};
}

// Starts the sign-in with the fields as they are now, unless one is running or a field is empty;
// the inputs give up the focus while it runs.
Update submit(SignInForm& form, SessionEffects& effects) {
  if (form.submitting() || form.user_name.empty() || form.password.empty()) return {};
  form.user_name_input = {};
  form.password_input = {};
  form.status = SignInForm::Submitting{};
  form.error.reset();
  return {std::nullopt,
          ui::Command<SessionMessage>::perform(
              token::login(effects.addresses(), form.user_name, form.password), login_result)};
}

struct SignInApply {
  SessionScreen& screen;
  SignInForm& form;
  SessionEffects& effects;

  Update operator()(SignInMessage::UsernameChanged& m) {
    if (form.submitting()) return {};
    form.user_name = std::move(m.text);
    form.error.reset();
    return {};
  }
  Update operator()(SignInMessage::PasswordChanged& m) {
    if (form.submitting()) return {};
    form.password = std::move(m.text);
    form.error.reset();
    return {};
  }
  Update operator()(SignInMessage::Submit&) { return submit(form, effects); }
  Update operator()(SignInMessage::EnterPressed&) { return submit(form, effects); }
  Update operator()(SignInMessage::LoginResult& m) {
    if (!m.result) {
      form.error = std::move(m.result.error());
      form.notice_reveal.ask();
      form.sign_in_button = {};
      form.status = SignInForm::Idle{};
      return {};
    }
    if (auto* in = std::get_if<LoginOutcome::LoggedIn>(&m.result->value))
      return {std::move(in->token), {}};
    auto start = std::get<LoginOutcome::SecondFactor>(std::move(m.result->value)).start;
    auto [second_factor, command] = open_second_factor(std::move(start), effects);
    screen.value = std::move(second_factor);  // the sign-in form, and its password, go here
    return {std::nullopt, std::move(command)};
  }
  Update operator()(SignInMessage::TabPressed&) {
    // Only forward: Tab in the password field stays there.
    if (!form.user_name_input.is_focused()) return {};
    form.user_name_input.unfocus();
    form.password_input = ui::TextInputState::focused();
    return {};
  }
  Update operator()(SignInMessage::CreateAccount&) {
    screen.value = CreateAccountForm::make();
    return {};
  }
};

}  // namespace

Update update_sign_in(SessionScreen& screen, SignInForm& form, SignInMessage message,
                      SessionEffects& effects) {
  return std::visit(SignInApply{screen, form, effects}, message.value);
}

}  // namespace session::detail
