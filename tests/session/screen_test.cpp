// The signed-out screens' update: focus rules, the digit filter, busy states, page transitions,
// and results that arrive for a screen, page or attempt that is no longer shown.
#include "src/session/screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/session/recording_effects.hpp"

using namespace session;

namespace {

// Each secret is built from the name, so tokens of different names compare unequal and a test can
// tell which one it got back. "alt" gives "alt-id", "alt-acct", "alt-token" and "alt-mfa".
Token make_token(std::string_view name) {
  return Token{data::Secret(std::string(name) + "-id"), data::Secret(std::string(name) + "-acct"),
               data::Secret(std::string(name) + "-token"), data::Secret(std::string(name) + "-mfa"),
               kUnixEpochCount};
}

// The tests check that a request leads to a command, not what the request holds, so fixed contents
// are enough.
CredentialRequest key_request() {
  return CredentialRequest{{1, 2, 3}, 60000, "127.0.0.1", {CredentialDescriptor{{9, 9}}}};
}

// Takes a user name edit without the message around it, so that a braced edit can be passed
// directly; the overload below takes messages already wrapped.
SessionMessage sign_in(SignInMessage::UsernameChanged m) { return {SignInMessage{std::move(m)}}; }
SessionMessage sign_in(SignInMessage m) { return {std::move(m)}; }
template <class M>
SessionMessage second_factor(M m) {
  return {SecondFactorMessage{std::move(m)}};
}
// A braced alternative such as {CreateAccountMessage::Submit{}} builds the message in the call
// itself.
SessionMessage create(CreateAccountMessage m) { return {std::move(m)}; }

LoginError invalid_credentials() { return LoginError{LoginError::InvalidCredentials{}}; }

// Holds one screen and sends messages through update, which changes the screen in place and
// returns the work to start in `command` and a finished sign-in in `token`. The tests never run
// the commands: they look at whether there are any and send the replies themselves as messages, so
// they decide the order in which results arrive.
class SessionScreenTest : public testing::Test {
 protected:
  Update send(SessionMessage m) { return update(screen, std::move(m), effects); }

  // These accessors throw std::bad_variant_access when another screen is shown, so a wrong
  // transition fails the test there. A reference they return does not outlive a change of screen,
  // so fetch the form again after a message that may switch it.
  SignInForm& sign_in_form() { return std::get<SignInForm>(screen.value); }
  CreateAccountForm& create_form() { return std::get<CreateAccountForm>(screen.value); }
  SecondFactorForm& second() { return std::get<SecondFactorForm>(screen.value); }
  template <class Page>
  Page& page() {
    return std::get<Page>(second().page);
  }

  // Opens the second-factor screen the way a password sign-in does.
  Update open(SecondFactorStart start) {
    // A login result counts only on the sign-in form, so the screen is put back there first. This
    // lets a test open the second factor several times in a row.
    screen.value = SignInForm::make();
    return send(sign_in(SignInMessage{
        SignInMessage::LoginResult{LoginOutcome{LoginOutcome::SecondFactor{std::move(start)}}}}));
  }
  Update open_key_page(bool with_code) {
    // The token named "alt" belongs to the code page offered as the other method and "key" to the
    // security key itself. Tests tell by these names which session a page carried on with.
    if (with_code)
      return open(SecondFactorStart{SecondFactorStart::SecurityKeyOrCode{
          make_token("alt"), make_token("key"), key_request()}});
    return open(
        SecondFactorStart{SecondFactorStart::SecurityKey{make_token("key"), key_request()}});
  }

  // Each test gets a new fixture, so it starts on an empty sign-in form with no links recorded.
  SessionScreen screen{SignInForm::make()};
  test::RecordingEffects effects;
};

// ---- sign-in form

TEST_F(SessionScreenTest, NewFormsFocusTheirFirstInput) {
  const SignInForm in = SignInForm::make();
  EXPECT_TRUE(in.user_name_input.is_focused());
  EXPECT_FALSE(in.password_input.is_focused());
  EXPECT_FALSE(in.submitting());
  const CreateAccountForm create = CreateAccountForm::make();
  EXPECT_TRUE(create.email_input.is_focused());
  EXPECT_FALSE(create.user_name_input.is_focused() || create.password_input.is_focused());
  EXPECT_FALSE(create.busy || create.marketing || create.error);
}

TEST_F(SessionScreenTest, TabMovesOnlyFromUserNameToPassword) {
  struct Row {
    const char* name;
    bool user_focused, password_focused;
    bool user_after, password_after;
  };
  const Row rows[] = {{"user name focused", true, false, false, true},
                      {"password focused: stays", false, true, false, true},
                      {"nothing focused: stays", false, false, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    screen.value = SignInForm::make();
    // A new form already has its user name focused, so both inputs are set outright to give the
    // state of the row.
    sign_in_form().user_name_input =
        row.user_focused ? ui::TextInputState::focused() : ui::TextInputState();
    sign_in_form().password_input =
        row.password_focused ? ui::TextInputState::focused() : ui::TextInputState();
    auto result = send(sign_in(SignInMessage{SignInMessage::TabPressed{}}));
    EXPECT_TRUE(result.command.empty());
    EXPECT_EQ(sign_in_form().user_name_input.is_focused(), row.user_after);
    EXPECT_EQ(sign_in_form().password_input.is_focused(), row.password_after);
  }
}

// Enter and the button both send the fields as the update finds them.
TEST_F(SessionScreenTest, EnterAndSubmitNeedBothFields) {
  struct Row {
    const char* name;
    const char* user;
    const char* password;
    bool starts;
  };
  // An attempt needs both fields: "ann" without a password gives no command and leaves the form
  // idle, while "ann" with "pw" gives one command and a submitting form.
  const Row rows[] = {{"empty form", "", "", false},
                      {"user name only", "ann", "", false},
                      {"password only", "", "pw", false},
                      {"both", "ann", "pw", true}};
  for (const SignInMessage& submit :
       {SignInMessage{SignInMessage::EnterPressed{}}, SignInMessage{SignInMessage::Submit{}}}) {
    for (const Row& row : rows) {
      // Index 2 only picks the label in the trace. If the alternatives were reordered, failures
      // would be mislabeled but the checks would stay the same.
      SCOPED_TRACE(std::string(row.name) + (submit.value.index() == 2 ? ", button" : ", Enter"));
      screen.value = SignInForm::make();
      send(sign_in({SignInMessage::UsernameChanged{row.user}}));
      send(sign_in(SignInMessage{
          SignInMessage::PasswordChanged{data::Secret(std::string_view(row.password))}}));
      auto result = send(sign_in(submit));
      EXPECT_EQ(result.command.size(), row.starts ? 1u : 0u);
      EXPECT_EQ(sign_in_form().submitting(), row.starts);
      if (row.starts) {
        // Starting an attempt takes the focus off both inputs.
        EXPECT_FALSE(sign_in_form().user_name_input.is_focused());
        EXPECT_FALSE(sign_in_form().password_input.is_focused());
        // A second submit while the first runs starts nothing.
        auto again = send(sign_in(SignInMessage{SignInMessage::Submit{}}));
        EXPECT_TRUE(again.command.empty());
      }
    }
  }
}

TEST_F(SessionScreenTest, TypingWhileSigningInChangesNothingAndAFailureKeepsTheValues) {
  send(sign_in({SignInMessage::UsernameChanged{"ann"}}));
  send(
      sign_in(SignInMessage{SignInMessage::PasswordChanged{data::Secret(std::string_view("pw"))}}));
  send(sign_in(SignInMessage{SignInMessage::EnterPressed{}}));
  // Edits that arrive during the attempt are dropped, so the form keeps showing the values that
  // were sent and the user can try again with them after a failure.
  send(sign_in({SignInMessage::UsernameChanged{"bob"}}));
  send(sign_in(SignInMessage{SignInMessage::PasswordChanged{data::Secret(std::string_view("x"))}}));
  EXPECT_EQ(sign_in_form().user_name, "ann");
  EXPECT_EQ(sign_in_form().password.expose(), "pw");

  // A refusal ends the attempt and leaves an error but no token. It must not clear the fields.
  auto result = send(
      sign_in(SignInMessage{SignInMessage::LoginResult{std::unexpected(invalid_credentials())}}));
  EXPECT_FALSE(result.token);
  EXPECT_FALSE(sign_in_form().submitting());
  ASSERT_TRUE(sign_in_form().error);
  EXPECT_EQ(sign_in_form().error->kind(), 10);
  EXPECT_EQ(sign_in_form().user_name, "ann");
  EXPECT_EQ(sign_in_form().password.expose(), "pw");

  // The first edit clears the error.
  send(sign_in({SignInMessage::UsernameChanged{"anne"}}));
  EXPECT_FALSE(sign_in_form().error);
  EXPECT_EQ(sign_in_form().user_name, "anne");
}

TEST_F(SessionScreenTest, ASignInWithoutSecondFactorHandsOverTheToken) {
  auto result = send(sign_in(SignInMessage{
      SignInMessage::LoginResult{LoginOutcome{LoginOutcome::LoggedIn{make_token("signed")}}}}));
  ASSERT_TRUE(result.token);
  EXPECT_EQ(*result.token, make_token("signed"));
  // The token is handed over in the update's result and the form stays in place; moving on from
  // the signed-out screens is left to the caller.
  EXPECT_TRUE(std::holds_alternative<SignInForm>(screen.value));
}

// Login results carry no attempt number here, unlike those of a security key, so what decides is
// which screen is shown when they arrive. On the create form they are dropped; on a sign-in form
// they count, even if that form did not send the request.
TEST_F(SessionScreenTest, ALateSignInResultIsDroppedOnTheCreateFormAndAppliedToANewSignInForm) {
  send(sign_in(SignInMessage{SignInMessage::CreateAccount{}}));
  ASSERT_TRUE(std::holds_alternative<CreateAccountForm>(screen.value));
  auto dropped = send(sign_in(SignInMessage{
      SignInMessage::LoginResult{LoginOutcome{LoginOutcome::LoggedIn{make_token("late")}}}}));
  EXPECT_FALSE(dropped.token);
  EXPECT_TRUE(std::holds_alternative<CreateAccountForm>(screen.value));

  send(create(CreateAccountMessage{CreateAccountMessage::SignIn{}}));
  ASSERT_TRUE(std::holds_alternative<SignInForm>(screen.value));
  // This new form has submitted nothing, yet the refusal shows up as its error.
  send(sign_in(SignInMessage{SignInMessage::LoginResult{std::unexpected(invalid_credentials())}}));
  ASSERT_TRUE(sign_in_form().error);
  auto applied = send(sign_in(SignInMessage{
      SignInMessage::LoginResult{LoginOutcome{LoginOutcome::LoggedIn{make_token("late")}}}}));
  // An earlier error on the form does not stop a later success from handing over its token.
  EXPECT_TRUE(applied.token);
}

TEST_F(SessionScreenTest, KeyBindingsSeeOnlyPressesOfMainEnterAndTab) {
  using ui::KeyCode;
  using namespace ui::keyboard;
  // The expected numbers are positions in the variants of the two message types, with -1 for no
  // message. Enter is 3 on the sign-in form and 8 on the create form, so adding or moving
  // alternatives there means changing the rows here.
  struct Row {
    const char* name;
    Event event;
    int sign_in_variant;  // -1: no message
    int create_variant;
  };
  // Shift makes no difference: Shift+Tab gives the same message as Tab, so it does not move the
  // focus backwards.
  const ui::Modifiers shift{.shift = true};
  const Row rows[] = {
      {"Enter", KeyPressed{KeyCode::Enter, {}}, 3, 8},
      {"Enter with Shift", KeyPressed{KeyCode::Enter, shift}, 3, 8},
      {"Tab", KeyPressed{KeyCode::Tab, {}}, 5, 7},
      {"Shift+Tab", KeyPressed{KeyCode::Tab, shift}, 5, 7},
      {"keypad Enter", KeyPressed{KeyCode::NumpadEnter, {}}, -1, -1},
      {"Enter released", KeyReleased{KeyCode::Enter, {}}, -1, -1},
      {"another key", KeyPressed{KeyCode::A, {}}, -1, -1},
      {"a character", CharacterReceived{U'\t'}, -1, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto in = sign_in_key_binding(row.event);
    EXPECT_EQ(in ? int(in->value.index()) : -1, row.sign_in_variant);
    auto out = create_account_key_binding(row.event);
    EXPECT_EQ(out ? int(out->value.index()) : -1, row.create_variant);
  }
}

// ---- second factor

TEST_F(SessionScreenTest, TheSecondFactorOpensOnThePageTheReplyOffers) {
  auto code = open(SecondFactorStart{SecondFactorStart::Code{make_token("code")}});
  // The code page waits for the user to type, so opening it starts nothing.
  EXPECT_TRUE(code.command.empty());
  ASSERT_TRUE(std::holds_alternative<SecondFactorForm::Code>(second().page));
  EXPECT_TRUE(page<SecondFactorForm::Code>().code_input.is_focused());
  EXPECT_EQ(page<SecondFactorForm::Code>().pending, make_token("code"));

  auto key = open_key_page(false);
  // The security-key page starts its first attempt as it opens: one command, a sender and the
  // waiting status, without a further message.
  EXPECT_EQ(key.command.size(), 1u);
  auto& key_page = page<SecondFactorForm::SecurityKey>();
  EXPECT_TRUE(key_page.sender.has_value());
  EXPECT_TRUE(std::holds_alternative<KeyStatus::Waiting>(key_page.status.value));
  EXPECT_FALSE(key_page.code_alternative);

  open_key_page(true);
  EXPECT_EQ(page<SecondFactorForm::SecurityKey>().code_alternative, make_token("alt"));
}

TEST_F(SessionScreenTest, CodeKeepsOnlyAsciiDigitsInOrder) {
  struct Row {
    const char* name;
    const char* typed;
    const char* kept;
  };
  // The mixed literal is split after its escapes because a hex escape takes in every hex digit
  // that follows, so a "2" right behind \xa3 would become part of it. No byte of a multi-byte
  // character is kept, which leaves "12". The filter sets no length limit: all twenty digits stay.
  const Row rows[] = {{"digits", "123456", "123456"},
                      {"letters and spaces", "1a2 b3", "123"},
                      {"pasted with dashes", "123-456 789", "123456789"},
                      {"non-ASCII digits",
                       "1\xd9\xa3"
                       "2\xef\xbc\x93",
                       "12"},
                      {"long", "12345678901234567890", "12345678901234567890"},
                      {"nothing left", "abc", ""}};
  // One page serves all rows, since each change replaces the whole code instead of adding to it.
  open(SecondFactorStart{SecondFactorStart::Code{make_token("code")}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    send(second_factor(
        CodeMessage{CodeMessage::CodeChanged{data::Secret(std::string_view(row.typed))}}));
    EXPECT_EQ(page<SecondFactorForm::Code>().code.expose(), row.kept);
  }
}

TEST_F(SessionScreenTest, CodeAndRecoveryPagesBlockASecondRequestAndShowTheError) {
  open(SecondFactorStart{SecondFactorStart::Code{make_token("code")}});
  send(second_factor(
      CodeMessage{CodeMessage::CodeChanged{data::Secret(std::string_view("123456"))}}));
  // Six digits start one request; until its reply arrives, another submit gives no command.
  auto first = send(second_factor(CodeMessage{CodeMessage::Submit{}}));
  EXPECT_EQ(first.command.size(), 1u);
  auto second_try = send(second_factor(CodeMessage{CodeMessage::Submit{}}));
  EXPECT_TRUE(second_try.command.empty());
  send(second_factor(CodeMessage{CodeMessage::CodeChanged{data::Secret(std::string_view("9"))}}));
  EXPECT_EQ(page<SecondFactorForm::Code>().code.expose(), "123456");  // edits ignored meanwhile
  send(second_factor(
      CodeMessage{CodeMessage::LoggedIn{std::unexpected(MfaError{MfaError::InvalidCode{}})}}));
  EXPECT_FALSE(page<SecondFactorForm::Code>().status.submitting());
  ASSERT_TRUE(page<SecondFactorForm::Code>().error);
  // The first edit after a refusal is accepted again and clears the error.
  send(second_factor(CodeMessage{CodeMessage::CodeChanged{data::Secret(std::string_view("9"))}}));
  EXPECT_FALSE(page<SecondFactorForm::Code>().error);

  send(second_factor(CodeMessage{CodeMessage::LostDevice{}}));
  ASSERT_TRUE(std::holds_alternative<SecondFactorForm::Recovery>(second().page));
  // The recovery page takes over the token that the code page held, so the same pending sign-in
  // goes on.
  EXPECT_EQ(page<SecondFactorForm::Recovery>().pending, make_token("code"));
  EXPECT_TRUE(page<SecondFactorForm::Recovery>().recovery_input.is_focused());
  send(second_factor(
      RecoveryMessage{RecoveryMessage::CodeChanged{data::Secret(std::string_view("r-1"))}}));
  auto recover = send(second_factor(RecoveryMessage{RecoveryMessage::Submit{}}));
  EXPECT_EQ(recover.command.size(), 1u);
  auto signed_in =
      send(second_factor(RecoveryMessage{RecoveryMessage::Recovered{make_token("done")}}));
  EXPECT_EQ(signed_in.token, make_token("done"));
}

// A submit carries no text: the update sends the code the page holds when it runs, and only a
// code the page would send.
TEST_F(SessionScreenTest, SubmitSendsTheCodeThePageHoldsWhenTheUpdateRuns) {
  struct Row {
    const char* name;
    bool recovery;
    const char* typed;
    bool starts;
  };
  // A one-time code of five digits is not sent and one of six is. A recovery code has no such
  // length: "r-1" is enough, and only the empty one is held back.
  const Row rows[] = {{"one-time code, five digits", false, "12345", false},
                      {"one-time code, six digits", false, "123456", true},
                      {"recovery code, empty", true, "", false},
                      {"recovery code", true, "r-1", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Opening anew for each row returns to an empty code page, from which the recovery rows go on
    // by way of LostDevice.
    open(SecondFactorStart{SecondFactorStart::Code{make_token("code")}});
    const data::Secret typed(std::string_view(row.typed));
    Update result;
    if (row.recovery) {
      send(second_factor(CodeMessage{CodeMessage::LostDevice{}}));
      send(second_factor(RecoveryMessage{RecoveryMessage::CodeChanged{typed}}));
      result = send(second_factor(RecoveryMessage{RecoveryMessage::Submit{}}));
      EXPECT_EQ(page<SecondFactorForm::Recovery>().status.submitting(), row.starts);
    } else {
      send(second_factor(CodeMessage{CodeMessage::CodeChanged{typed}}));
      result = send(second_factor(CodeMessage{CodeMessage::Submit{}}));
      EXPECT_EQ(page<SecondFactorForm::Code>().status.submitting(), row.starts);
    }
    // The command and the submitting state must agree: a page that submits without a command would
    // wait for a reply that never comes.
    EXPECT_EQ(result.command.size(), row.starts ? 1u : 0u);
  }
}

TEST_F(SessionScreenTest, LostDeviceWhileAValidCodeIsCheckedKeepsTheSession) {
  open(SecondFactorStart{SecondFactorStart::Code{make_token("code")}});
  send(second_factor(
      CodeMessage{CodeMessage::CodeChanged{data::Secret(std::string_view("123456"))}}));
  send(second_factor(CodeMessage{CodeMessage::Submit{}}));
  // The service accepts the code and completes the session while the user gives up on it.
  send(second_factor(CodeMessage{CodeMessage::LostDevice{}}));
  // LostDevice is ignored while the request runs. Had the page changed to recovery, the reply
  // would be for a page no longer shown, and the completed session would be lost with it.
  ASSERT_TRUE(std::holds_alternative<SecondFactorForm::Code>(second().page));
  auto signed_in = send(second_factor(CodeMessage{CodeMessage::LoggedIn{make_token("done")}}));
  EXPECT_EQ(signed_in.token, make_token("done"));
}

TEST_F(SessionScreenTest, ResultsForAnotherPageAreDropped) {
  open(SecondFactorStart{SecondFactorStart::Code{make_token("code")}});
  // A recovery result on the code page and a sign-in result on the second-factor screen both carry
  // valid tokens, yet neither may sign the user in or change the page.
  auto dropped =
      send(second_factor(RecoveryMessage{RecoveryMessage::Recovered{make_token("other")}}));
  EXPECT_FALSE(dropped.token);
  auto also = send(sign_in(SignInMessage{
      SignInMessage::LoginResult{LoginOutcome{LoginOutcome::LoggedIn{make_token("other")}}}}));
  EXPECT_FALSE(also.token);
  EXPECT_TRUE(std::holds_alternative<SecondFactorForm::Code>(second().page));
}

TEST_F(SessionScreenTest, SecurityKeyPageSwitchesOnlyWhereAMethodIsOffered) {
  open_key_page(false);
  // Without a code alternative there is nowhere to switch to, so the message changes nothing.
  send(second_factor(SecurityKeyMessage{SecurityKeyMessage::UseAnotherMethod{}}));
  EXPECT_TRUE(std::holds_alternative<SecondFactorForm::SecurityKey>(second().page));

  open_key_page(true);
  // Trying again starts a new attempt but must keep the alternative, or the switch that follows
  // would have no token to open the code page with.
  auto retry = send(second_factor(SecurityKeyMessage{SecurityKeyMessage::TryAgain{}}));
  EXPECT_EQ(retry.command.size(), 1u);
  EXPECT_EQ(page<SecondFactorForm::SecurityKey>().code_alternative, make_token("alt"));
  send(second_factor(SecurityKeyMessage{SecurityKeyMessage::UseAnotherMethod{}}));
  ASSERT_TRUE(std::holds_alternative<SecondFactorForm::Code>(second().page));
  EXPECT_EQ(page<SecondFactorForm::Code>().pending, make_token("alt"));

  // Recovery needs no alternative: it is reached from a key-only page too and goes on with the
  // key's own token.
  open_key_page(false);
  send(second_factor(SecurityKeyMessage{SecurityKeyMessage::LostDevice{}}));
  ASSERT_TRUE(std::holds_alternative<SecondFactorForm::Recovery>(second().page));
  EXPECT_EQ(page<SecondFactorForm::Recovery>().pending, make_token("key"));
}

// The number names the attempt that the outcome belongs to; the page compares it with the number
// of its current sender.
SecurityKeyMessage key_signed(std::uint64_t attempt, SecurityKeyOutcome outcome) {
  return {SecurityKeyMessage::KeySigned{attempt, std::move(outcome)}};
}

TEST_F(SessionScreenTest, OnlyTheCurrentAttemptsOutcomeCounts) {
  open_key_page(false);
  // The number is read before TryAgain, because afterwards the page's sender has a new one.
  const std::uint64_t first = page<SecondFactorForm::SecurityKey>().sender->attempt();
  send(second_factor(SecurityKeyMessage{SecurityKeyMessage::TryAgain{}}));
  const std::uint64_t current = page<SecondFactorForm::SecurityKey>().sender->attempt();
  ASSERT_NE(first, current);

  // The superseded attempt ends as canceled; the page keeps waiting for the new one.
  send(second_factor(
      key_signed(first, std::unexpected(SecurityKeyError{SecurityKeyError::Canceled{}}))));
  EXPECT_TRUE(std::holds_alternative<KeyStatus::Waiting>(
      page<SecondFactorForm::SecurityKey>().status.value));

  // The same kind of message with the current number does replace the waiting status, and the page
  // keeps the error it carried.
  send(second_factor(
      key_signed(current, std::unexpected(SecurityKeyError{SecurityKeyError::WrongKey{}}))));
  auto* failed =
      std::get_if<KeyStatus::Failed>(&page<SecondFactorForm::SecurityKey>().status.value);
  ASSERT_TRUE(failed);
  EXPECT_TRUE(std::holds_alternative<SecurityKeyError::WrongKey>(failed->error.value));

  // A signed assertion posts it; the post's error is kept as the page's status.
  auto posting = send(second_factor(key_signed(current, SignedAssertion{make_token("key"), {}})));
  // This attempt has already reported a failure, but its number is still the current one, so the
  // signed assertion is accepted and its post starts.
  EXPECT_EQ(posting.command.size(), 1u);
  EXPECT_TRUE(page<SecondFactorForm::SecurityKey>().logging_in);
  send(second_factor(SecurityKeyMessage{SecurityKeyMessage::LoggedIn{
      std::unexpected(data::RequestError{data::RequestError::Timeout{}})}}));
  EXPECT_FALSE(page<SecondFactorForm::SecurityKey>().logging_in);
  EXPECT_TRUE(std::holds_alternative<KeyStatus::RequestFailed>(
      page<SecondFactorForm::SecurityKey>().status.value));
  // The reply to the post carries no attempt number, so a success is taken even after the timeout
  // has ended the posting state.
  auto done =
      send(second_factor(SecurityKeyMessage{SecurityKeyMessage::LoggedIn{make_token("done")}}));
  EXPECT_EQ(done.token, make_token("done"));
}

TEST_F(SessionScreenTest, LeavingTheKeyPageDropsItsLateOutcome) {
  open_key_page(true);
  // The sender belongs to the key page, so its number must be read before the page is left.
  const std::uint64_t attempt = page<SecondFactorForm::SecurityKey>().sender->attempt();
  send(second_factor(SecurityKeyMessage{SecurityKeyMessage::UseAnotherMethod{}}));
  auto late = send(second_factor(key_signed(attempt, SignedAssertion{make_token("key"), {}})));
  // No command means that the late assertion is not posted, although its number was current when
  // the page was left.
  EXPECT_TRUE(late.command.empty());
  EXPECT_TRUE(std::holds_alternative<SecondFactorForm::Code>(second().page));
}

// ---- create account

TEST_F(SessionScreenTest, CreateAccountTabCyclesThroughTheThreeInputs) {
  screen.value = CreateAccountForm::make();
  // Gives one letter for each focused input, so a comparison also catches two at once ("eu") or
  // none ("").
  auto focus = [&] {
    auto& f = create_form();
    return std::string(f.email_input.is_focused() ? "e" : "") +
           (f.user_name_input.is_focused() ? "u" : "") + (f.password_input.is_focused() ? "p" : "");
  };
  // The form starts on the email, so the presses lead to user name, password, back to email and on
  // to user name again; the last two show the wrap.
  for (const char* expected : {"u", "p", "e", "u"}) {
    SCOPED_TRACE(expected);
    send(create(CreateAccountMessage{CreateAccountMessage::TabPressed{}}));
    EXPECT_EQ(focus(), expected);
  }
  // The loop ended on the user name, so taking its focus away leaves none, and Tab must not bring
  // one back.
  create_form().user_name_input.unfocus();
  send(create(CreateAccountMessage{CreateAccountMessage::TabPressed{}}));
  EXPECT_EQ(focus(), "");
}

TEST_F(SessionScreenTest, CreateAccountNeedsAllThreeFieldsAndBlocksEditsWhileBusy) {
  struct Row {
    const char* name;
    const char *email, *user, *password;
    bool starts;
  };
  const Row rows[] = {{"nothing", "", "", "", false},
                      {"no password", "a@b.c", "ann", "", false},
                      {"no email", "", "ann", "pw", false},
                      {"all three", "a@b.c", "ann", "pw", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    screen.value = CreateAccountForm::make();
    send(create({CreateAccountMessage::EmailChanged{row.email}}));
    send(create({CreateAccountMessage::UsernameChanged{row.user}}));
    send(create(
        {CreateAccountMessage::PasswordChanged{data::Secret(std::string_view(row.password))}}));
    auto result = send(create({CreateAccountMessage::Submit{}}));
    EXPECT_EQ(result.command.size(), row.starts ? 1u : 0u);
    EXPECT_EQ(create_form().busy, row.starts);
  }
  // Busy: edits, the opt-in and another submit change nothing; the terms link still opens.
  send(create({CreateAccountMessage::EmailChanged{"x@y.z"}}));
  send(create({CreateAccountMessage::MarketingToggled{true}}));
  EXPECT_TRUE(send(create({CreateAccountMessage::EnterPressed{}})).command.empty());
  EXPECT_EQ(create_form().email, "a@b.c");
  EXPECT_FALSE(create_form().marketing);
  // Cleared so that the count below covers this one link. The link goes out through the effects
  // during the update, not as a command.
  effects.opened.clear();
  send(create({CreateAccountMessage::OpenTerms{}}));
  ASSERT_EQ(effects.opened.size(), 1u);
  // Only the end of the address is compared, so the test does not depend on the base address.
  EXPECT_TRUE(effects.opened[0].ends_with("/about/terms"));

  // A refusal ends the busy state and leaves its error on the form.
  send(create({CreateAccountMessage::Created{
      std::unexpected(CreateAccountError{CreateAccountError::Server{"taken"}})}}));
  EXPECT_FALSE(create_form().busy);
  EXPECT_TRUE(create_form().error);
  // A success that arrives when the form is no longer busy still hands over its token.
  auto created = send(create({CreateAccountMessage::Created{make_token("new")}}));
  EXPECT_EQ(created.token, make_token("new"));
}

}  // namespace
