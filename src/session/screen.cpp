// Routes a message to the screen it names; a message for a screen or page not shown is dropped
// (its secrets wiped as it goes), which is how late results of a left form are discarded.
#include "src/session/screen.hpp"

#include "src/session/screen_updates.hpp"

namespace session {

Update update(SessionScreen& screen, SessionMessage message, SessionEffects& effects) {
  if (screen.value.index() != message.value.index()) return {};
  if (auto* form = std::get_if<SignInForm>(&screen.value))
    return detail::update_sign_in(screen, *form, std::get<SignInMessage>(std::move(message.value)),
                                  effects);
  if (auto* form = std::get_if<SecondFactorForm>(&screen.value)) {
    auto inner = std::get<SecondFactorMessage>(std::move(message.value));
    if (form->page.index() != inner.value.index()) return {};
    return detail::update_second_factor(*form, std::move(inner), effects);
  }
  return detail::update_create_account(screen, std::get<CreateAccountForm>(screen.value),
                                       std::get<CreateAccountMessage>(std::move(message.value)),
                                       effects);
}

namespace {

// Both forms answer the same keys, modifiers ignored: a press of the main Enter, and Tab.
template <class FormMessage>
std::optional<FormMessage> form_key_binding(const ui::keyboard::Event& event) {
  const auto* press = std::get_if<ui::keyboard::KeyPressed>(&event);
  if (press == nullptr) return std::nullopt;
  switch (press->key) {
    case ui::KeyCode::Enter:
      return FormMessage{typename FormMessage::EnterPressed{}};
    case ui::KeyCode::Tab:
      return FormMessage{typename FormMessage::TabPressed{}};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<SignInMessage> sign_in_key_binding(const ui::keyboard::Event& event) {
  return form_key_binding<SignInMessage>(event);
}

std::optional<CreateAccountMessage> create_account_key_binding(const ui::keyboard::Event& event) {
  return form_key_binding<CreateAccountMessage>(event);
}

}  // namespace session
