/*
 * Creates, reads and prints 16-byte board identifiers. Reading checks the length first, then fills
 * the array digit by digit; printing has one fixed form, so parsing the result of to_string gives
 * an equal id.
 */
#include "data/dashboard/uuid.hpp"

#include <cstddef>
#include <random>
#include <span>

#include "platform/random.hpp"

namespace dashboard {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Uuid Uuid::new_v4() {
  Uuid id;
  if (!platform::random_bytes(std::as_writable_bytes(std::span(id.bytes)))) {
    // The system source failed; board ids only need to be distinct, not secret.
    std::random_device device;
    for (auto& byte : id.bytes) byte = static_cast<std::uint8_t>(device());
  }
  // The high half of byte 6 becomes 4 for the version, and the top two bits of byte 8 become 10
  // for the variant: 0xAB turns into 0x4B here, 0xFF into 0xBF below.
  id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
  id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
  return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  constexpr std::string_view urn = "urn:uuid:";
  // 45 is the 9 characters of the prefix plus 36, so the prefix before 32 bare digits is refused.
  if (text.size() == 45 && text.starts_with(urn)) text.remove_prefix(urn.size());
  const bool hyphenated = text.size() == 36;
  if (!hyphenated && text.size() != 32) return std::nullopt;
  Uuid id;
  std::size_t digit = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    int value = hex_digit(text[i]);
    if (value < 0) return std::nullopt;
    // Two digits fill one byte, the first moving up as the second arrives: "a7" gives 0x0a, then
    // 0xa7.
    id.bytes[digit / 2] = static_cast<std::uint8_t>(id.bytes[digit / 2] << 4 | value);
    ++digit;
  }
  return id;
}

std::string Uuid::to_string() const {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 0x0F]);
  }
  return out;
}

}  // namespace dashboard
