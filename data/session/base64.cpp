/*
 * Decodes base64 text in groups of four characters through a lookup table, giving back either all
 * the bytes or an error, with no partial result; empty text gives an empty vector.
 */
#include "data/session/base64.hpp"

#include <array>

namespace session {
namespace {

constexpr std::array<std::int8_t, 256> kValues = [] {
  std::array<std::int8_t, 256> v{};
  // 0 is the value of 'A', so characters outside the alphabet need a mark of their own; '=' keeps
  // -1 too.
  v.fill(-1);
  const std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    v[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return v;
}();

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text) {
  const auto invalid = std::unexpected(std::string("Invalid base64"));
  if (text.size() % 4 != 0) return invalid;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    // Padding only at the very end: "xx==" or "xxx=".
    std::size_t pad = 0;
    if (last && text[at + 3] == '=') pad = text[at + 2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Padding shifts in zeros so the group stays 24 bits wide: "TQ==" gives 19, 16, 0, 0, that
      // is 0x4D0000, and one byte, 0x4D, comes out.
      if (k >= 4 - pad) {
        group <<= 6;
        continue;
      }
      const std::int8_t v = kValues[static_cast<unsigned char>(text[at + k])];
      if (v < 0) return invalid;
      group = (group << 6) | static_cast<std::uint32_t>(v);
    }
    // The bits that fall off the decoded bytes must be zero.
    if ((pad == 1 && (group & 0xFF) != 0) || (pad == 2 && (group & 0xFFFF) != 0)) return invalid;
    out.push_back(static_cast<std::uint8_t>(group >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(group));
  }
  return out;
}

}  // namespace session
