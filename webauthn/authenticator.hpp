#pragma once
// The platform's part of an assertion: a security key signs the client data for a relying party.
// On this system the key is reached through libfido2; a software key (a P-256 key in a PEM file,
// named by VANTORRA_SOFTWARE_SECURITY_KEY) stands in for it the way browsers offer a virtual
// authenticator for testing.
#include <cstdint>
#include <expected>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "webauthn/credential.hpp"

namespace webauthn {

struct Assertion {
  Bytes credential_id;  // the credential the key used
  Bytes authenticator_data;
  Bytes signature;
};

struct AssertionRequest {
  std::string rp_id;
  std::string_view client_data_json;  // hashed with SHA-256 by the authenticator
  const std::vector<Bytes>* allow_credentials = nullptr;  // in the server's order; may be empty
  std::uint32_t timeout_ms = 0;                           // 0: the platform's default
  // Set once nobody waits for the answer any more: the call ends as soon as it can.
  std::stop_token stop;
};

class Authenticator {
 public:
  virtual ~Authenticator() = default;
  // Blocks until the key answers, the user gives up, the time runs out or `stop` is requested.
  virtual std::expected<Assertion, WebAuthnError> get_assertion(
      const AssertionRequest& request) = 0;
};

// The environment variable that selects the software key.
inline constexpr std::string_view kSoftwareKeyVariable = "VANTORRA_SOFTWARE_SECURITY_KEY";

// The software key of the environment, else the first security key found through libfido2.
std::shared_ptr<Authenticator> platform_authenticator();

std::shared_ptr<Authenticator> fido2_authenticator();
// Fails with a text when the file holds no P-256 private key.
std::expected<std::shared_ptr<Authenticator>, std::string> software_authenticator(
    const std::string& pem_path);

}  // namespace webauthn
