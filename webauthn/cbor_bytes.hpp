#pragma once
// libfido2 (as Debian 12 ships it) hands the authenticator data over wrapped as one CBOR byte
// string; the server wants the bare bytes.
#include <cstdint>
#include <optional>
#include <span>

#include "webauthn/credential.hpp"

namespace webauthn {

// The content of a CBOR byte string (major type 2, definite length) that spans exactly `wrapped`;
// nothing for anything else.
std::optional<Bytes> unwrap_cbor_bytes(std::span<const std::uint8_t> wrapped);

}  // namespace webauthn
