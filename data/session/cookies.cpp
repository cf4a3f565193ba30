/*
 * Makes the cookies a sign-in sends and reads the session out of the cookies a reply sets. On the
 * way out, a random id is hashed together with the user name and password, and both id and hash
 * become cookies. On the way back, the caller passes that same id in again, so the resulting Token
 * carries it beside the values the server chose. A failing random source or digest ends the
 * process, while unusable reply cookies only give no Token.
 */
#include "data/session/cookies.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/stop.hpp"
#include "platform/random.hpp"

namespace session::token {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kIdLength = 16;

// 16 characters drawn uniformly from the 62-letter alphabet, lower case folded to upper case (so
// each letter is twice as likely as each digit).
std::string new_session_id() {
  std::string id;
  std::array<std::byte, 64> pool{};
  // Starting as if the pool were used up makes the first pass fill it; later refills happen only
  // if too many bytes are rejected.
  std::size_t used = pool.size();
  while (id.size() < kIdLength) {
    if (used == pool.size()) {
      if (!platform::random_bytes(pool))
        data::stop_program("from_entropy failed: the system random source gave no bytes");
      used = 0;
    }
    const auto b = static_cast<unsigned>(pool[used++]);
    if (b >= 248) continue;  // 248 = 4 × 62: keeps the draw uniform
    char c = kAlphabet[b % kAlphabet.size()];
    // Byte 1 draws 'B' and byte 27 draws 'b', which is folded to 'B' as well.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    id.push_back(c);
  }
  OPENSSL_cleanse(pool.data(), pool.size());
  return id;
}

std::string sha512_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha512(), nullptr) != 1 ||
      length != 64)
    std::abort();  // SHA-512 is always available in libcrypto
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * std::size_t{length});
  // High half first, so 0x4D becomes "4d"; the 64 digest bytes give 128 characters.
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xF]);
  }
  OPENSSL_cleanse(digest, sizeof digest);
  return hex;
}

bool is_visible_ascii_or_tab(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

// Unsigned decimal seconds with at most one leading '+'.
std::optional<std::uint64_t> parse_seconds(std::string_view text) {
  // Only one sign is dropped: "+5" reads as 5, while "++5" and "-5" fail the digit check below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits is reported through ec and refused.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

data::Secret LoginCookies::header() const {
  std::string text;
  text.reserve(cookies[0].size() + 2 + cookies[1].size());
  text.append(cookies[0].expose()).append("; ").append(cookies[1].expose());
  return data::Secret(std::move(text));
}

LoginCookies login_cookies(std::string_view user_name, const data::Secret& password) {
  std::string id = new_session_id();
  std::string joined;
  // Reserving the full length keeps the appends from reallocating, which would free a buffer still
  // holding the password without wiping it.
  joined.reserve(user_name.size() + password.size() + id.size());
  joined.append(user_name).append(password.expose()).append(id);
  std::string hex = sha512_hex(joined);
  OPENSSL_cleanse(joined.data(), joined.capacity());

  LoginCookies out;
  out.cookies[0] = data::Secret("_vts=" + id);
  out.cookies[1] = data::Secret("_vtrid=" + hex);
  OPENSSL_cleanse(hex.data(), hex.capacity());
  // The id is moved last because the hash and the first cookie are built from it.
  out.id = data::Secret(std::move(id));
  return out;
}

std::optional<Token> from_cookies(data::Secret id, std::span<const std::string_view> set_cookies) {
  struct Pair {
    std::string_view name, value;
  };
  // The pairs are views into the caller's header values, which must outlive them; the Token gets
  // its own copies at the end.
  std::vector<Pair> pairs;
  pairs.reserve(set_cookies.size());
  for (std::string_view value : set_cookies) {
    if (!is_visible_ascii_or_tab(value)) continue;
    const std::string_view first = value.substr(0, value.find(';'));
    const std::size_t eq = first.find('=');
    // An item with no '=' or with a second one, such as "a=b=c", is skipped and does not fail the
    // whole reply.
    if (eq == std::string_view::npos || first.find('=', eq + 1) != std::string_view::npos) continue;
    pairs.push_back({first.substr(0, eq), first.substr(eq + 1)});
  }
  // The last value of a name counts.
  const auto find = [&](std::string_view name) -> std::optional<std::string_view> {
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
      if (it->name == name) return it->value;
    return std::nullopt;
  };
  const auto account_id = find("vt_session_account_id");
  const auto token = find("vt_session_token");
  const auto mfa_token = find("vt_session_mfa_token");
  const auto expires = find("vt_session_expires");
  // An empty value still counts as present here; only the expiry is parsed further.
  if (!account_id || !token || !mfa_token || !expires) return std::nullopt;

  const auto seconds = parse_seconds(*expires);
  std::int64_t count = 0;
  // The range check comes first so that the cast cannot turn negative; scaling to counts and
  // shifting to the Token's epoch can each overflow as well, and either gives no Token.
  if (!seconds || *seconds > static_cast<std::uint64_t>(INT64_MAX) ||
      __builtin_mul_overflow(static_cast<std::int64_t>(*seconds), kCountsPerSecond, &count) ||
      __builtin_add_overflow(count, kUnixEpochCount, &count))
    return std::nullopt;
  return Token{std::move(id), data::Secret(*account_id), data::Secret(*token),
               data::Secret(*mfa_token), count};
}

}  // namespace session::token
