#pragma once
// Base64url (RFC 4648 URL-safe alphabet) without padding: the challenge inside the client data
// and every byte field of the posted assertion.
#include <cstdint>
#include <span>
#include <string>

namespace webauthn {

std::string encode_base64url(std::span<const std::uint8_t> bytes);

}  // namespace webauthn
