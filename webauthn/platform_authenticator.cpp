#include <cstdlib>
#include <string>

#include "webauthn/authenticator.hpp"

namespace webauthn {
namespace {

// A software key that cannot be read signs nothing: every attempt fails as unknown.
class BrokenAuthenticator final : public Authenticator {
 public:
  std::expected<Assertion, WebAuthnError> get_assertion(const AssertionRequest&) override {
    return std::unexpected(WebAuthnError{WebAuthnError::Unknown{}});
  }
};

}  // namespace

std::shared_ptr<Authenticator> platform_authenticator() {
  const char* software = std::getenv(std::string(kSoftwareKeyVariable).c_str());
  if (software == nullptr || *software == '\0') return fido2_authenticator();
  auto key = software_authenticator(software);
  if (!key) return std::make_shared<BrokenAuthenticator>();
  return *key;
}

}  // namespace webauthn
