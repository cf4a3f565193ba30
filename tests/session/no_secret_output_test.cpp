// Passwords and session secrets never reach the screen or the program's output: the pages are
// drawn and every message applied with seeded secrets, and neither the drawn texts, the described
// widget tree nor anything written to stdout or stderr holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/font.hpp"
#include "src/session/screen.hpp"
#include "src/session/view.hpp"
#include "tests/session/recording_effects.hpp"
#include "ui/testing/harness.hpp"

using namespace session;

namespace {

constexpr std::string_view kPassword = "seed-password-9f3a";
constexpr std::string_view kSessionToken = "seed-token-51c2";
constexpr std::string_view kMfaToken = "seed-mfa-77d0";
constexpr std::string_view kRecoveryCode = "seed-recovery-0b1e";
constexpr std::string_view kCode = "424242";

Token seeded_token() {
  return Token{data::Secret(std::string_view("seed-id-1")), data::Secret(std::string_view("acct")),
               data::Secret(kSessionToken), data::Secret(kMfaToken), 0};
}

std::string all_text(const ui::Description& tree) {
  std::string out = tree.text + "\n";
  for (const auto& child : tree.children) out += all_text(child);
  return out;
}

class NoSecretOutput : public testing::Test {
 protected:
  NoSecretOutput() {
    for (const auto& f : embedded_fonts()) (void)engine.register_font(f.font.name, f.bytes);
  }

  // Everything a page shows: drawn texts and the described tree.
  template <class M>
  std::string shown(std::function<ui::Element<M>()> view) {
    ui::test::Harness<M> h(engine, {800, 700}, std::move(view));
    std::string out = all_text(h.tree());
    for (const auto& t : ui::test::texts(h.display_list())) out += t.text + "\n";
    return out;
  }

  ui::typeset::Engine engine;
  ThemeHandle theme{std::make_shared<const Palette>(Palette::from_theme(Theme::defaults())),
                    Theme::defaults()};
  test::RecordingEffects effects;
};

TEST_F(NoSecretOutput, SeededSecretsAppearNowhere) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::string screens;

  // Create account with a typed password, then a refused attempt.
  SessionScreen screen{CreateAccountForm::make()};
  update(screen, {CreateAccountMessage{CreateAccountMessage::EmailChanged{"a@b.c"}}}, effects);
  update(screen, {CreateAccountMessage{CreateAccountMessage::UsernameChanged{"ann"}}}, effects);
  update(screen,
         {CreateAccountMessage{CreateAccountMessage::PasswordChanged{data::Secret(kPassword)}}},
         effects);
  screens += shown<CreateAccountMessage>(
      [&] { return view_create_account(std::get<CreateAccountForm>(screen.value), theme); });
  update(screen, {CreateAccountMessage{CreateAccountMessage::Submit{}}}, effects);
  update(screen,
         {CreateAccountMessage{CreateAccountMessage::Created{std::unexpected(CreateAccountError{
             CreateAccountError::Request{data::RequestError{data::RequestError::Timeout{}}}})}}},
         effects);
  screens += shown<CreateAccountMessage>(
      [&] { return view_create_account(std::get<CreateAccountForm>(screen.value), theme); });

  // A password sign-in that asks for a code; a refused code; then the recovery page.
  update(screen, {CreateAccountMessage{CreateAccountMessage::SignIn{}}}, effects);
  update(screen, {SignInMessage{SignInMessage::PasswordChanged{data::Secret(kPassword)}}}, effects);
  update(screen,
         {SignInMessage{SignInMessage::LoginResult{LoginOutcome{LoginOutcome::SecondFactor{
             SecondFactorStart{SecondFactorStart::Code{seeded_token()}}}}}}},
         effects);
  auto& form = std::get<SecondFactorForm>(screen.value);
  update(screen, {SecondFactorMessage{CodeMessage{CodeMessage::CodeChanged{data::Secret(kCode)}}}},
         effects);
  update(screen, {SecondFactorMessage{CodeMessage{CodeMessage::Submit{}}}}, effects);
  update(screen,
         {SecondFactorMessage{CodeMessage{
             CodeMessage::LoggedIn{std::unexpected(MfaError{MfaError::InvalidCode{}})}}}},
         effects);
  update(screen, {SecondFactorMessage{CodeMessage{CodeMessage::LostDevice{}}}}, effects);
  update(screen,
         {SecondFactorMessage{
             RecoveryMessage{RecoveryMessage::CodeChanged{data::Secret(kRecoveryCode)}}}},
         effects);
  screens += shown<SecondFactorMessage>([&] { return view_second_factor(form, theme); });

  // A security-key page whose post failed.
  SecondFactorForm key{SecondFactorForm::SecurityKey{}};
  auto& key_page = std::get<SecondFactorForm::SecurityKey>(key.page);
  key_page.pending = seeded_token();
  key_page.code_alternative = seeded_token();
  key_page.status =
      KeyStatus{KeyStatus::RequestFailed{data::RequestError{data::RequestError::InvalidBody{}}}};
  screens += shown<SecondFactorMessage>([&] { return view_second_factor(key, theme); });

  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  for (std::string_view seed : {kPassword, kSessionToken, kMfaToken, kRecoveryCode, kCode}) {
    SCOPED_TRACE(seed);
    EXPECT_EQ(out.find(seed), std::string::npos);
    EXPECT_EQ(err.find(seed), std::string::npos);
  }
  // The one-time and recovery codes are shown in their fields as typed; nothing else is.
  for (std::string_view seed : {kPassword, kSessionToken, kMfaToken}) {
    SCOPED_TRACE(seed);
    EXPECT_EQ(screens.find(seed), std::string::npos);
  }
  EXPECT_NE(screens.find("Please enter your recovery code to continue"), std::string::npos);
}

}  // namespace
