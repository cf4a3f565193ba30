#pragma once
// The signed-out screens: the sign-in form, the second-factor pages and the create-account form.
// Passwords, codes and every Token they hold are Secrets, wiped whenever replaced or dropped.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "data/request_error.hpp"
#include "data/secret.hpp"
#include "data/session/errors.hpp"
#include "data/session/login.hpp"
#include "data/session/token.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/reveal.hpp"
#include "ui/widget/scrollable.hpp"
#include "ui/widget/text_input.hpp"
#include "webauthn/security_key.hpp"

namespace session {

struct SignInForm {
  struct Idle {
    ui::ButtonState create_account_button;
  };
  struct Submitting {};

  std::string user_name;
  data::Secret password;
  ui::TextInputState user_name_input = ui::TextInputState::focused();
  ui::TextInputState password_input;
  std::optional<LoginError> error;
  // The service ended the session the user was signed in with: the page says why it shows.
  bool session_ended = false;
  // The line under the buttons (the error, or why the page shows) is scrolled into view when it
  // appears; asked from the start for a page that opens to say the session ended.
  ui::RevealState notice_reveal{.asked = true};
  ui::ButtonState sign_in_button;
  std::variant<Idle, Submitting> status;
  ui::ScrollableState scroll{};  // the page, in a window lower than it

  static SignInForm make() { return {}; }
  bool submitting() const { return std::holds_alternative<Submitting>(status); }
};

struct KeyStatus {
  struct Failed {
    SecurityKeyError error;
  };
  struct RequestFailed {
    data::RequestError error;
  };
  struct Waiting {};
  std::variant<Failed, RequestFailed, Waiting> value;
};

// Idle holds the state of the page's "Submit" button.
struct SubmitStatus {
  struct Idle {
    ui::ButtonState submit_button;
  };
  struct Submitting {};
  std::variant<Idle, Submitting> value;
  bool submitting() const { return std::holds_alternative<Submitting>(value); }
};

struct SecondFactorForm {
  struct SecurityKey {
    Token pending;
    CredentialRequest request;
    std::optional<CancelSender> sender;  // the running attempt's; absent before the first one
    KeyStatus status{KeyStatus::Waiting{}};
    bool logging_in = false;
    std::optional<Token> code_alternative;
    ui::ButtonState try_again_button;
    ui::ButtonState lost_device_button;
    ui::ButtonState use_another_button;
  };
  struct Code {
    Token pending;
    data::Secret code;  // ASCII digits only
    ui::TextInputState code_input = ui::TextInputState::focused();
    std::optional<MfaError> error;
    ui::RevealState error_reveal;  // asked when an error comes
    SubmitStatus status;
    ui::ButtonState lost_device_button;
    // Whether the code may be sent: six or more characters, all ASCII digits.
    bool code_complete() const;
  };
  struct Recovery {
    Token pending;
    data::Secret recovery_code;
    ui::TextInputState recovery_input = ui::TextInputState::focused();
    std::optional<MfaError> error;
    ui::RevealState error_reveal;  // asked when an error comes
    SubmitStatus status;
    bool code_complete() const { return !recovery_code.empty(); }
  };
  std::variant<SecurityKey, Code, Recovery> page;
  ui::ScrollableState scroll{};  // the page, in a window lower than it
};

struct CreateAccountForm {
  std::string email;
  std::string user_name;
  data::Secret password;
  ui::TextInputState email_input = ui::TextInputState::focused();
  ui::TextInputState user_name_input;
  ui::TextInputState password_input;
  std::optional<CreateAccountError> error;
  ui::RevealState error_reveal;  // asked when an error comes
  bool marketing = false;
  ui::ButtonState create_account_button;
  ui::ButtonState sign_in_button;
  ui::ButtonState terms_button;
  bool busy = false;
  ui::ScrollableState scroll{};  // the page, in a window lower than it

  static CreateAccountForm make() { return {}; }
};

// The tag order is fixed: messages name their screen by it.
struct SessionScreen {
  using SignIn = SignInForm;
  using SecondFactor = SecondFactorForm;
  using CreateAccount = CreateAccountForm;
  std::variant<SignIn, SecondFactor, CreateAccount> value;
};

}  // namespace session
