// Routes a message to the screen it names; a message for a screen or page not shown is dropped
// (its secrets wiped as it goes), which is how late results of a left form are discarded.
#include "src/session/screen.hpp"

#include <type_traits>
#include <variant>

#include "src/session/screen_updates.hpp"

namespace session {

namespace {

template <std::size_t N, class Variant, class T>
constexpr bool tag_holds = std::is_same_v<std::variant_alternative_t<N, Variant>, T>;

// The routing below matches a message to its screen, and a second-factor message to its page, by
// tag: each pair of variants lists the same screens in the same order.
using SessionScreenTags = decltype(SessionScreen::value);
using SessionMessageTags = decltype(SessionMessage::value);
static_assert(std::variant_size_v<SessionScreenTags> == 3 &&
              std::variant_size_v<SessionMessageTags> == 3);
static_assert(tag_holds<0, SessionScreenTags, SignInForm> &&
              tag_holds<0, SessionMessageTags, SignInMessage>);
static_assert(tag_holds<1, SessionScreenTags, SecondFactorForm> &&
              tag_holds<1, SessionMessageTags, SecondFactorMessage>);
static_assert(tag_holds<2, SessionScreenTags, CreateAccountForm> &&
              tag_holds<2, SessionMessageTags, CreateAccountMessage>);

using SecondFactorPageTags = decltype(SecondFactorForm::page);
using SecondFactorMessageTags = decltype(SecondFactorMessage::value);
static_assert(std::variant_size_v<SecondFactorPageTags> == 3 &&
              std::variant_size_v<SecondFactorMessageTags> == 3);
static_assert(tag_holds<0, SecondFactorPageTags, SecondFactorForm::SecurityKey> &&
              tag_holds<0, SecondFactorMessageTags, SecurityKeyMessage>);
static_assert(tag_holds<1, SecondFactorPageTags, SecondFactorForm::Code> &&
              tag_holds<1, SecondFactorMessageTags, CodeMessage>);
static_assert(tag_holds<2, SecondFactorPageTags, SecondFactorForm::Recovery> &&
              tag_holds<2, SecondFactorMessageTags, RecoveryMessage>);

}  // namespace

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
