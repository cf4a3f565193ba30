#pragma once
// Text as the little-endian UTF-16 bytes a stored session is kept in.
#include <cstddef>
#include <string_view>
#include <vector>

namespace session::test {

inline std::vector<std::byte> utf16le(std::u16string_view text) {
  std::vector<std::byte> out;
  for (char16_t u : text) {
    out.push_back(static_cast<std::byte>(u & 0xFF));
    out.push_back(static_cast<std::byte>(u >> 8));
  }
  return out;
}

}  // namespace session::test
