// The second-factor and create-account pages as widget trees: which buttons exist and act in
// each state, the busy texts, and every error text.
#include "src/session/view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/font.hpp"
#include "src/session/error_texts.hpp"
#include "ui/testing/harness.hpp"

using namespace session;

namespace {

// Fills the tokens the page builders below need. No test here reads its contents, so the values
// only have to exist.
Token make_token() {
  return Token{data::Secret(std::string_view("id")), data::Secret(std::string_view("acct")),
               data::Secret(std::string_view("tok")), data::Secret(std::string_view("mfa")), 0};
}

data::Secret secret(std::string_view text) { return data::Secret(text); }

// Googletest builds a new fixture for each test, so engine and theme are never carried over from
// one test to the next. Tests own their form as a local and pass it to a harness.
class SessionViewTest : public testing::Test {
 protected:
  SessionViewTest() {
    // Done in the constructor so that the fonts are in the engine before a test body builds its
    // first harness, which lays out text with that engine.
    for (const auto& f : embedded_fonts()) (void)engine.register_font(f.font.name, f.bytes);
  }

  // M is named by the caller, while Form and View are deduced. The lambda keeps a reference to the
  // form and the fixture pointer, so the form must outlive the harness. In return, a test can
  // change the form and have the next rebuild show it.
  template <class M, class Form, class View>
  ui::test::Harness<M> harness(Form& form, View view) {
    return ui::test::Harness<M>(engine, {800, 700},
                                [&form, view, this] { return view(form, theme); });
  }
  ui::test::Harness<SecondFactorMessage> second_factor(SecondFactorForm& form) {
    return harness<SecondFactorMessage>(form, &view_second_factor);
  }
  ui::test::Harness<CreateAccountMessage> create_account(CreateAccountForm& form) {
    return harness<CreateAccountMessage>(form, &view_create_account);
  }

  // Folds text and enabled state into one string, so a single vector comparison checks which
  // buttons exist, their order and whether they act. A disabled Submit button becomes "Submit
  // (disabled)", an enabled one stays "Submit".
  static std::vector<std::string> labels(const std::vector<ui::test::FoundButton>& buttons) {
    std::vector<std::string> out;
    for (const auto& b : buttons) out.push_back(b.text + (b.enabled ? "" : " (disabled)"));
    return out;
  }

  ui::typeset::Engine engine;
  // The palette is built from the same default theme the handle carries. Error tests read their
  // expected colour from this palette, so they compare against what the view was given and not
  // against a fixed colour value.
  ThemeHandle theme{std::make_shared<const Palette>(Palette::from_theme(Theme::defaults())),
                    Theme::defaults()};
};

// Builds the page directly in the wanted state, with no messages or updates run. The alternative
// flag matters only by whether code_alternative holds a token: that is what the rows below tie to
// the "Use another method" button.
SecondFactorForm key_page(KeyStatus status, bool alternative, bool logging_in = false) {
  SecondFactorForm::SecurityKey page;
  page.pending = make_token();
  page.status = std::move(status);
  page.logging_in = logging_in;
  if (alternative) page.code_alternative = make_token();
  return SecondFactorForm{std::move(page)};
}

// Compares the full button list for each state, so an extra button fails as surely as a missing
// one. "Try again" belongs to the failed state only, and "Use another method" depends on the
// second token, whatever the key status.
TEST_F(SessionViewTest, SecurityKeyPageOffersWhatItsStateAllows) {
  const KeyStatus waiting{KeyStatus::Waiting{}};
  const KeyStatus failed{KeyStatus::Failed{SecurityKeyError{SecurityKeyError::Canceled{}}}};
  struct Row {
    const char* name;
    KeyStatus status;
    bool alternative, logging_in;
    std::vector<std::string> buttons;
  };
  // The last row sets a failed status and an alternative as well as logging_in. Its empty list
  // therefore shows that logging in overrides both, since the same page without that flag has
  // three buttons.
  const Row rows[] = {
      {"waiting", waiting, false, false, {"Lost device?"}},
      {"waiting, code offered", waiting, true, false, {"Lost device?", "Use another method"}},
      {"failed", failed, false, false, {"Lost device?", "Try again"}},
      {"failed, code offered",
       failed,
       true,
       false,
       {"Lost device?", "Use another method", "Try again"}},
      {"logging in", failed, true, true, {}},
  };
  for (const Row& row : rows) {
    // All rows share the same expectation lines, so the row name has to be added to a failure
    // message to tell which state broke.
    SCOPED_TRACE(row.name);
    auto form = key_page(row.status, row.alternative, row.logging_in);
    auto h = second_factor(form);
    EXPECT_EQ(labels(h.all_buttons()), row.buttons);
    EXPECT_EQ(h.find_text("Logging in...").has_value(), row.logging_in);
  }
  auto form = key_page(failed, false);
  auto h = second_factor(form);
  auto sent = h.click_button("Try again");
  // An assertion that ends the test, because sent[0] is read next and must exist.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<SecurityKeyMessage::TryAgain>(
      std::get<SecurityKeyMessage>(sent[0].value).value));
}

// Covers two sources of failure that the page shows in the same place: Failed for the signing step
// with the key, and RequestFailed for the request. A timeout asks the user to check the
// connection, while a Forbidden status is reported as a problem in the application.
TEST_F(SessionViewTest, SecurityKeyStatusTexts) {
  using E = SecurityKeyError;
  using R = data::RequestError;
  struct Row {
    KeyStatus status;
    const char* text;
  };
  const Row rows[] = {
      {{KeyStatus::Waiting{}}, "Insert and touch your security key..."},
      {{KeyStatus::Failed{E{E::Canceled{}}}}, "The signing process was canceled."},
      {{KeyStatus::Failed{E{E::WrongKey{}}}},
       "You used the wrong key. Try again with the security key registered to your account."},
      {{KeyStatus::Failed{
           E{E::WebAuthn{webauthn::WebAuthnError{webauthn::WebAuthnError::Unknown{}}}}}},
       "Something went wrong. Please, try again."},
      {{KeyStatus::RequestFailed{R{R::Timeout{}}}},
       "The request has timed out. Please, check your connection and try again."},
      {{KeyStatus::RequestFailed{R{R::BadStatus{data::ErrorStatus::Forbidden, nullptr}}}},
       "You seem to have found a problem in the application. We are looking into it."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto form = key_page(row.status, false);
    auto h = second_factor(form);
    auto found = h.find_text(row.text);
    // Must stop here on a missing text, since found is dereferenced below. As this ends the whole
    // test, later rows are not tried after such a failure.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size, 22);
  }
}

// Places the code in the page as if it had been typed already, leaving the error and the submit
// status at their defaults. Tests that need those set them afterwards.
SecondFactorForm code_page(std::string_view code) {
  SecondFactorForm::Code page;
  page.pending = make_token();
  page.code = secret(code);
  return SecondFactorForm{std::move(page)};
}

TEST_F(SessionViewTest, CodeIsSentOnlyWithSixOrMoreDigits) {
  struct Row {
    const char* code;
    bool sent;
  };
  // The limit is on digits, not on length: "12345a" has six characters but only five digits. The
  // last row has six full-width digits, which take 18 bytes in UTF-8, so neither counting bytes
  // nor counting characters would be enough to refuse it.
  const Row rows[] = {{"", false},       {"12345", false},  {"123456", true},
                      {"1234567", true}, {"12345a", false}, {"１２３４５６", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    auto form = code_page(row.code);
    auto h = second_factor(form);
    // The button has to be found in every row, because a code that is too short disables it and
    // does not remove it.
    auto submit = h.find_button("Submit");
    ASSERT_TRUE(submit);
    EXPECT_EQ(submit->enabled, row.sent);
    // Enter in the (focused) input does the same as the button.
    auto entered = h.key(ui::KeyCode::Enter);
    EXPECT_EQ(entered.size(), row.sent ? 1u : 0u);
    if (row.sent) {
      const auto& code = std::get<CodeMessage>(entered[0].value);
      // The update reads the code the page holds then: the message carries none.
      EXPECT_TRUE(std::holds_alternative<CodeMessage::Submit>(code.value));
    }
  }
}

TEST_F(SessionViewTest, WhileValidatingOnlyADisabledLostDeviceRemainsAndNoErrorShows) {
  auto form = code_page("123456");
  auto& page = std::get<SecondFactorForm::Code>(form.page);
  // Set together with the Submitting status on purpose. Without an error in the page, the check
  // below that no error text shows would pass for the wrong reason.
  page.error = MfaError{MfaError::InvalidCode{}};
  page.status.value = SubmitStatus::Submitting{};
  auto h = second_factor(form);
  // Leaving for the recovery page now would throw away the session a valid code completes.
  EXPECT_EQ(labels(h.all_buttons()), std::vector<std::string>{"Lost device? (disabled)"});
  EXPECT_TRUE(h.find_text("Validating..."));
  EXPECT_FALSE(h.find_text("The code is incorrect. Please, try again."));
  // The code has six digits, so Enter would send it on an idle page. Getting no message here is
  // thus due to the Submitting status alone.
  EXPECT_TRUE(h.key(ui::KeyCode::Enter).empty());
}

// The code page and the recovery page must word the same MfaError alike. BadStatus and
// DecodingFailed are reported as a problem in the application, while Timeout, NetworkUnreachable
// and Unknown send the user to check the connection.
TEST_F(SessionViewTest, CodeAndRecoveryErrorTexts) {
  using R = data::RequestError;
  struct Row {
    MfaError error;
    const char* text;
  };
  const Row rows[] = {
      {{MfaError::InvalidCode{}}, "The code is incorrect. Please, try again."},
      {{MfaError::RequestFailed{R{R::BadStatus{data::ErrorStatus::Forbidden, nullptr}}}},
       "You seem to have found a problem in the application. We are looking into it."},
      {{MfaError::RequestFailed{R{R::NetworkUnreachable{}}}},
       "Network unreachable. Please, check your connection and try again."},
      {{MfaError::RequestFailed{R{R::Timeout{}}}},
       "The request has timed out. Please, check your connection and try again."},
      {{MfaError::RequestFailed{R{R::Unknown{"unexpected status"}}}},
       "A problem has occurred during the request. Please, check your connection and try again."},
      {{MfaError::RequestFailed{R{R::DecodingFailed{"x"}}}},
       "You seem to have found a problem in the application. We are looking into it."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Each error is put on both pages. The form starts as a code page, and for the recovery case
    // its page variant is replaced as a whole, so nothing of the code page is left.
    for (bool recovery : {false, true}) {
      SecondFactorForm form = code_page("1");
      if (recovery) {
        SecondFactorForm::Recovery page;
        page.error = row.error;
        form.page = std::move(page);
      } else {
        std::get<SecondFactorForm::Code>(form.page).error = row.error;
      }
      auto h = second_factor(form);
      auto found = h.find_text(row.text);
      ASSERT_TRUE(found);
      EXPECT_EQ(found->color, (*theme.palette)[14]);
      EXPECT_EQ(found->size, 16);
    }
  }
}

// Unlike the code page there is no rule on digits or length: the single letter "x" is enough. The
// one-element list also pins that this page has no other button, "Lost device?" included.
TEST_F(SessionViewTest, RecoveryCodeIsSentWhenNotEmpty) {
  for (std::string_view code : {"", "x"}) {
    SCOPED_TRACE(code);
    SecondFactorForm form{SecondFactorForm::Recovery{}};
    std::get<SecondFactorForm::Recovery>(form.page).recovery_code = secret(code);
    auto h = second_factor(form);
    EXPECT_EQ(labels(h.all_buttons()),
              std::vector<std::string>{code.empty() ? "Submit (disabled)" : "Submit"});
  }
}

TEST_F(SessionViewTest, PasswordAndCodeFieldsHoldSecrets) {
  auto code = code_page("");
  // The result holds one flag per input field, in the order of the fields, so a list of one also
  // proves that the page has a single input. The harness is a temporary that lives until the
  // comparison is done.
  EXPECT_EQ(ui::test::holds_secret(second_factor(code).tree()), std::vector<bool>{true});
  SecondFactorForm recovery{SecondFactorForm::Recovery{}};
  EXPECT_EQ(ui::test::holds_secret(second_factor(recovery).tree()), std::vector<bool>{true});
  // Email, user name, password.
  auto account = CreateAccountForm::make();
  // The parentheses around the expected vector are needed: the preprocessor would otherwise split
  // the macro's arguments at the commas inside the braces.
  EXPECT_EQ(ui::test::holds_secret(create_account(account).tree()),
            (std::vector<bool>{false, false, true}));
}

// Starts from make() so that the input states are those of a new form, then sets only the three
// texts. The password alone is wrapped as a secret.
CreateAccountForm filled(std::string_view email, std::string_view user, std::string_view password) {
  CreateAccountForm form = CreateAccountForm::make();
  form.email = email;
  form.user_name = user;
  form.password = secret(password);
  return form;
}

TEST_F(SessionViewTest, CreateAccountNeedsAllThreeFields) {
  struct Row {
    const char *email, *user, *password;
    bool enabled;
  };
  // The three middle rows each leave out exactly one field, so dropping the check of any single
  // field makes one of them fail.
  const Row rows[] = {{"", "", "", false},
                      {"a@b.c", "ann", "", false},
                      {"a@b.c", "", "pw", false},
                      {"", "ann", "pw", false},
                      {"a@b.c", "ann", "pw", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.email) + "/" + row.user + "/" + row.password);
    auto form = filled(row.email, row.user, row.password);
    auto h = create_account(form);
    EXPECT_EQ(
        labels(h.all_buttons()),
        (std::vector<std::string>{
            "Terms.", row.enabled ? "Create Account" : "Create Account (disabled)", "Sign in"}));
    // Clicking goes further than the label: a disabled button must also send nothing.
    auto sent = h.click_button("Create Account");
    EXPECT_EQ(sent.size(), row.enabled ? 1u : 0u);
  }
}

TEST_F(SessionViewTest, WhileCreatingOnlyTheTermsLinkRemains) {
  auto form = filled("a@b.c", "ann", "pw");
  form.busy = true;
  // Present so that its absence on screen is caused by busy. An idle form with a Server error does
  // show the text, as the next test checks.
  form.error = CreateAccountError{CreateAccountError::Server{"Name taken"}};
  auto h = create_account(form);
  EXPECT_EQ(labels(h.all_buttons()), std::vector<std::string>{"Terms."});
  EXPECT_TRUE(h.find_text("Creating account..."));
  EXPECT_FALSE(h.find_text("Name taken"));
  auto sent = h.click_button("Terms.");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<CreateAccountMessage::OpenTerms>(sent[0].value));
}

// A Server error is shown word for word as the service sent it. InvalidReply and BadStatus share
// the generic text, as their details would not help the user.
TEST_F(SessionViewTest, CreateAccountErrorTexts) {
  using R = data::RequestError;
  const char* generic =
      "You seem to have found a problem in the application. We are looking into it.";
  struct Row {
    CreateAccountError error;
    const char* text;
  };
  const Row rows[] = {
      {{CreateAccountError::Server{"That user name is taken"}}, "That user name is taken"},
      {{CreateAccountError::InvalidReply{}}, generic},
      {{CreateAccountError::Request{R{R::BadStatus{data::ErrorStatus::BadRequest, nullptr}}}},
       generic},
      {{CreateAccountError::Request{R{R::NetworkUnreachable{}}}},
       "Network unreachable. Please, check your connection and try again."},
      {{CreateAccountError::Request{R{R::Timeout{}}}},
       "The request has timed out. Please, check your connection and try again."},
      {{CreateAccountError::Request{R{R::Unknown{"unexpected status"}}}},
       "A problem has occurred during the request. Please, check your connection and try again."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto form = filled("a@b.c", "ann", "pw");
    form.error = row.error;
    auto h = create_account(form);
    auto found = h.find_text(row.text);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->color, (*theme.palette)[14]);
  }
}

TEST_F(SessionViewTest, TypingInTheCreateFormSendsEachField) {
  auto form = CreateAccountForm::make();
  auto h = create_account(form);
  // No input is focused by the test first, so this also pins that a new form starts with the email
  // field focused.
  auto sent = h.type(U"a");
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<CreateAccountMessage::EmailChanged>(sent[0].value));
  EXPECT_EQ(std::get<CreateAccountMessage::EmailChanged>(sent[0].value).text, "a");
  form.email_input.unfocus();
  form.password_input.focus();
  // Focus is kept in the form's input states, so the tree has to be built again before typing
  // reaches the password field.
  h.rebuild();
  sent = h.type(U"p");
  ASSERT_EQ(sent.size(), 1u);
  // The password travels in its message as a secret, unlike the email's plain text, and has to be
  // exposed to be compared.
  EXPECT_EQ(std::get<CreateAccountMessage::PasswordChanged>(sent[0].value).text.expose(), "p");
}

}  // namespace
