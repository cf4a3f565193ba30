#pragma once
// Strict standard base64 (RFC 4648 alphabet, "=" padding), as the security-key challenge and the
// credential ids arrive in the sign-in reply.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace session {

// Refuses, with "Invalid base64": a length that is not whole padded groups of four, any other
// character (white space, "-", "_" included), misplaced padding, and non-zero left-over bits.
std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text);

}  // namespace session
