#pragma once
// What the signed-out screens react to: user input from their views and key bindings, and the
// results of their requests. Each message names the screen (and page) it is for; a message for a
// screen that is no longer shown is dropped, its secrets wiped.
#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "data/request_error.hpp"
#include "data/secret.hpp"
#include "data/session/errors.hpp"
#include "data/session/login.hpp"
#include "data/session/token.hpp"
#include "webauthn/security_key.hpp"

namespace session {

struct SignInMessage {
  struct UsernameChanged {
    std::string text;
  };
  struct PasswordChanged {
    data::Secret text;
  };
  // Sends the fields as they are when the update runs.
  struct Submit {};
  struct EnterPressed {};
  struct LoginResult {
    std::expected<LoginOutcome, LoginError> result;
  };
  struct TabPressed {};
  struct CreateAccount {};
  std::variant<UsernameChanged, PasswordChanged, Submit, EnterPressed, LoginResult, TabPressed,
               CreateAccount>
      value;
};

struct SecurityKeyMessage {
  // `attempt` numbers the attempt that signed; only the page's current attempt counts.
  struct KeySigned {
    std::uint64_t attempt = 0;
    SecurityKeyOutcome result;
  };
  struct LoggedIn {
    std::expected<Token, data::RequestError> result;
  };
  struct TryAgain {};
  struct UseAnotherMethod {};
  struct LostDevice {};
  std::variant<KeySigned, LoggedIn, TryAgain, UseAnotherMethod, LostDevice> value;
};

struct CodeMessage {
  struct CodeChanged {
    data::Secret text;
  };
  // Sends the code as it is when the update runs.
  struct Submit {};
  struct LoggedIn {
    std::expected<Token, MfaError> result;
  };
  struct LostDevice {};
  std::variant<CodeChanged, Submit, LoggedIn, LostDevice> value;
};

struct RecoveryMessage {
  struct CodeChanged {
    data::Secret text;
  };
  // Sends the code as it is when the update runs.
  struct Submit {};
  struct Recovered {
    std::expected<Token, MfaError> result;
  };
  std::variant<CodeChanged, Submit, Recovered> value;
};

// The page tags equal those of SecondFactorForm.
struct SecondFactorMessage {
  using SecurityKey = SecurityKeyMessage;
  using Code = CodeMessage;
  using Recovery = RecoveryMessage;
  std::variant<SecurityKey, Code, Recovery> value;
};

struct CreateAccountMessage {
  struct EmailChanged {
    std::string text;
  };
  struct UsernameChanged {
    std::string text;
  };
  struct PasswordChanged {
    data::Secret text;
  };
  struct MarketingToggled {
    bool on = false;
  };
  struct Submit {};
  struct SignIn {};
  struct Created {
    std::expected<Token, CreateAccountError> result;
  };
  struct TabPressed {};
  struct EnterPressed {};
  struct OpenTerms {};
  std::variant<EmailChanged, UsernameChanged, PasswordChanged, MarketingToggled, Submit, SignIn,
               Created, TabPressed, EnterPressed, OpenTerms>
      value;
};

// The screen tags equal those of SessionScreen.
struct SessionMessage {
  using SignIn = SignInMessage;
  using SecondFactor = SecondFactorMessage;
  using CreateAccount = CreateAccountMessage;
  std::variant<SignIn, SecondFactor, CreateAccount> value;
};

// The mappers the views and subscriptions use to lift a screen's messages.
inline SessionMessage wrap_sign_in_message(SignInMessage m) { return {std::move(m)}; }
inline SessionMessage wrap_second_factor_message(SecondFactorMessage m) { return {std::move(m)}; }
inline SessionMessage wrap_create_account_message(CreateAccountMessage m) { return {std::move(m)}; }

}  // namespace session
