/*
 * Checks six-digit one-time codes against a shared secret, keeping no state between calls.
 * decode_base32 turns the secret's text into the key bytes, totp_code derives the code of one time
 * step from them, and totp_matches compares a given code with those of three adjacent steps.
 */
#include "sim/totp.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace sim {

// Skips padding and spaces, takes either letter case and rejects other characters. Leftover bits
// that fill no byte are dropped: "MY" gives 01100 11000, so one byte 0x66 and two bits unused.
// Input that yields no byte returns null.
std::optional<std::vector<unsigned char>> decode_base32(std::string_view text) {
  std::vector<unsigned char> out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char ch : text) {
    if (ch == '=' || ch == ' ') continue;
    int value;
    if (ch >= 'A' && ch <= 'Z')
      value = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      value = ch - 'a';
    else if (ch >= '2' && ch <= '7')
      value = ch - '2' + 26;
    else
      return std::nullopt;
    buffer = (buffer << 5) | static_cast<std::uint32_t>(value);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xff));
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string totp_code(const std::vector<unsigned char>& secret, std::int64_t unix_seconds) {
  std::uint64_t counter = static_cast<std::uint64_t>(unix_seconds / 30);
  unsigned char message[8];
  // The HMAC message is the step counter as eight big-endian bytes; second 59 lies in step 1, so
  // the last byte is 1.
  for (int i = 7; i >= 0; --i) {
    message[i] = static_cast<unsigned char>(counter & 0xff);
    counter >>= 8;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha1(), secret.data(), static_cast<int>(secret.size()), message, sizeof message, digest,
       &length);
  // The digest's last four bits pick an offset from 0 to 15, so the four bytes read end at index
  // 18 at most, within SHA-1's 20. The 0x7f mask drops the top bit.
  const int offset = digest[length - 1] & 0x0f;
  const std::uint32_t binary = (static_cast<std::uint32_t>(digest[offset] & 0x7f) << 24) |
                               (static_cast<std::uint32_t>(digest[offset + 1]) << 16) |
                               (static_cast<std::uint32_t>(digest[offset + 2]) << 8) |
                               static_cast<std::uint32_t>(digest[offset + 3]);
  return fmt::format("{:06}", binary % 1'000'000);
}

bool totp_matches(const std::vector<unsigned char>& secret, std::string_view code,
                  std::int64_t unix_seconds) {
  // The length test also guards the comparison below, which reads exactly six bytes.
  if (code.size() != 6) return false;
  for (std::int64_t step = -1; step <= 1; ++step) {
    const std::string expected = totp_code(secret, unix_seconds + step * 30);
    if (CRYPTO_memcmp(expected.data(), code.data(), 6) == 0) return true;
  }
  return false;
}

}  // namespace sim
