#pragma once
// What one security-key assertion produces, and why none was obtained.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace webauthn {

using Bytes = std::vector<std::uint8_t>;

struct AuthenticatorAssertionResponse {
  Bytes client_data_json;  // the exact bytes the authenticator hashed
  Bytes authenticator_data;
  Bytes signature;
  std::string user_handle;  // always empty
  friend bool operator==(const AuthenticatorAssertionResponse&,
                         const AuthenticatorAssertionResponse&) = default;
};

struct PublicKeyCredential {
  Bytes id;
  Bytes raw_id;  // the same identifier again
  std::string type = "public-key";
  AuthenticatorAssertionResponse response;
  friend bool operator==(const PublicKeyCredential&, const PublicKeyCredential&) = default;
};

struct WebAuthnError {
  struct InvalidState {  // the key holds none of the allowed credentials
    friend bool operator==(const InvalidState&, const InvalidState&) = default;
  };
  struct Dom {  // "not allowed", "not supported" or "constraint error"
    std::string text;
    friend bool operator==(const Dom&, const Dom&) = default;
  };
  struct Unknown {
    friend bool operator==(const Unknown&, const Unknown&) = default;
  };
  std::variant<InvalidState, Dom, Unknown> value;
  friend bool operator==(const WebAuthnError&, const WebAuthnError&) = default;
};

}  // namespace webauthn
