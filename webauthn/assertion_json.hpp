#pragma once
// The posted form of an assertion: keys in byte order, byte fields as base64url without padding,
// "type" always "public-key" and "userHandle" always the empty string.
#include <string>

#include "webauthn/credential.hpp"

namespace webauthn {

// {"id":…,"rawId":…,"response":{"authenticatorData":…,"clientDataJSON":…,"signature":…,
// "userHandle":""},"type":"public-key"}
std::string serialize(const PublicKeyCredential& credential);

}  // namespace webauthn
