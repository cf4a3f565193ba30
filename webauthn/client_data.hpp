#pragma once
// The client data the authenticator hashes and the server checks, written byte for byte:
// {"type":"webauthn.get","challenge":"<base64url>","origin":"<origin>","crossOrigin":false}
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace webauthn {

std::string collected_client_data(std::span<const std::uint8_t> challenge, std::string_view origin);

}  // namespace webauthn
