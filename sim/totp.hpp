// Time-based one-time codes (six digits, 30-second steps, HMAC-SHA1) from a base32 secret.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

std::optional<std::vector<unsigned char>> decode_base32(std::string_view text);

// The code of the 30-second step holding `unix_seconds`.
std::string totp_code(const std::vector<unsigned char>& secret, std::int64_t unix_seconds);

// Accepts the code of the current step and of its two neighbours (clock drift).
bool totp_matches(const std::vector<unsigned char>& secret, std::string_view code,
                  std::int64_t unix_seconds);

}  // namespace sim
