#pragma once
// The password sign-in: the first step of every sign-in. It ends signed in, or with the page of
// the second factor the account asks for, or with a LoginError.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data/environment.hpp"
#include "data/secret.hpp"
#include "data/session/errors.hpp"
#include "data/session/token.hpp"

namespace session {

// One credential the server accepts for the security-key second factor.
struct CredentialDescriptor {
  std::vector<std::uint8_t> id;
  friend bool operator==(const CredentialDescriptor&, const CredentialDescriptor&) = default;
};

// The server's assertion request for a security key.
struct CredentialRequest {
  std::vector<std::uint8_t> challenge;
  std::uint64_t timeout = 0;  // milliseconds the platform may take
  std::string rp_id;
  std::vector<CredentialDescriptor> allow_credentials;  // in the server's order
  friend bool operator==(const CredentialRequest&, const CredentialRequest&) = default;
};

// The security-key offer in the sign-in reply.
struct BodyU2F {
  CredentialRequest public_key;
};

// The sign-in reply's JSON.
struct Body {
  bool mfa_required = false;
  bool totp_available = false;
  std::optional<BodyU2F> options;  // null counts as absent
};

// Which second-factor page opens first, with the pending session the second factor upgrades.
struct SecondFactorStart {
  struct Code {
    Token pending;
  };
  struct SecurityKey {
    Token pending;
    CredentialRequest request;
  };
  struct SecurityKeyOrCode {
    Token code_pending;  // a copy for the code page
    Token pending;
    CredentialRequest request;
  };
  std::variant<Code, SecurityKey, SecurityKeyOrCode> value;
};

struct LoginOutcome {
  struct LoggedIn {
    Token token;
  };
  struct SecondFactor {
    SecondFactorStart start;
  };
  std::variant<LoggedIn, SecondFactor> value;
};

// Reads the sign-in reply (object or array form; strict: a repeated key, a wrong type or bad
// base64 is an error naming the record).
std::expected<Body, std::string> read_login_body(std::string_view json);

// What the reply means for the session t its cookies established.
std::expected<LoginOutcome, LoginError> decide_login(Body body, Token t);

namespace token {

// POST {web}/account/login/basic with the user name and the password as a multipart form and the
// two sign-in cookies.
boost::asio::awaitable<std::expected<LoginOutcome, LoginError>> login(
    data::environment::Addresses addresses, std::string user_name, data::Secret password);

}  // namespace token
}  // namespace session
