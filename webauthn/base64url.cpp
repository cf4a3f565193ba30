/*
 * Turns bytes into URL-usable text by packing three bytes into 24 bits and emitting four 6-bit
 * characters, then a shorter tail for what is left.
 */
#include "webauthn/base64url.hpp"

namespace webauthn {

std::string encode_base64url(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(group >> shift) & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  // One leftover byte gives two characters, the second ending in four zero bits: 0xFF becomes
  // "_w". Two leftover bytes give three.
  if (rest == 1) {
    const std::uint32_t group = bytes[i] << 16;
    for (int shift : {18, 12}) out.push_back(kAlphabet[(group >> shift) & 63]);
  } else if (rest == 2) {
    const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8);
    for (int shift : {18, 12, 6}) out.push_back(kAlphabet[(group >> shift) & 63]);
  }
  return out;
}

}  // namespace webauthn
