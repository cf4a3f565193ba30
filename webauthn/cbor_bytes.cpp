/*
 * Strips the CBOR header off a byte string and copies out its content, refusing input with missing
 * or trailing bytes.
 */
#include "webauthn/cbor_bytes.hpp"

namespace webauthn {

std::optional<Bytes> unwrap_cbor_bytes(std::span<const std::uint8_t> wrapped) {
  if (wrapped.empty() || (wrapped[0] >> 5) != 2) return std::nullopt;
  const std::uint8_t info = wrapped[0] & 0x1f;
  std::uint64_t length = info;
  std::size_t header = 1;
  if (info >= 24) {
    if (info > 27) return std::nullopt;  // indefinite or reserved
    // Info 24 to 27 means 1, 2, 4 or 8 length bytes: 0x58 0x25 gives header 2, length 37.
    header += std::size_t{1} << (info - 24);
    if (wrapped.size() < header) return std::nullopt;
    length = 0;
    for (std::size_t i = 1; i < header; ++i) length = (length << 8) | wrapped[i];
  }
  if (wrapped.size() - header != length) return std::nullopt;
  return Bytes(wrapped.begin() + static_cast<std::ptrdiff_t>(header), wrapped.end());
}

}  // namespace webauthn
