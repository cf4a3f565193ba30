/*
 * Converts a Token to the blob kept in storage and back. Encoding writes the Token as JSON in
 * UTF-8 and then turns that into UTF-16LE bytes; decoding reverses the two steps and hands the
 * text to a strict reader that accepts an object or a positional array. The expiry is held as a
 * 100-ns count but stored as seconds and nanoseconds since 1970, so both directions convert it
 * with range checks. The working buffers carry secret text and are cleared when their scope ends,
 * on failures too.
 */
#include "data/session/stored_token.hpp"

#include <openssl/crypto.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "data/json_quote.hpp"
#include "platform/utf8.hpp"

namespace session {
namespace {

using Failure = std::unexpected<std::string>;

// Clears a working buffer that held secret text, over its whole capacity.
struct WipeOnExit {
  // A reference, so the guard must be declared after the string it watches: locals are destroyed
  // in reverse order, and the wipe has to run before the string frees its buffer. Only the buffer
  // held at that moment is cleared, not one given up earlier when the string grew.
  std::string& text;
  ~WipeOnExit() {
    if (text.capacity() > 0) OPENSSL_cleanse(text.data(), text.capacity());
  }
};

// Leaves text empty and reusable, so it also serves to discard a half-read secret when the result
// is ignored.
data::Secret take_secret(std::string& text) {
  data::Secret secret(std::move(text));
  // A short text stays in the moved-from string's own buffer: wipe it there too.
  // NOLINTNEXTLINE(bugprone-use-after-move)
  if (text.capacity() > 0) OPENSSL_cleanse(text.data(), text.capacity());
  text.clear();
  return secret;
}

bool is_high(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-16LE blob to UTF-8 text. Odd sizes and unpaired surrogates fail.
std::expected<void, std::string> utf16le_to_utf8(std::span<const std::byte> blob,
                                                 std::string& out) {
  if (blob.size() % 2 != 0) return Failure("odd byte count");
  // One byte per unit is exact for ASCII text; other characters need more, and the string then
  // grows.
  out.reserve(blob.size() / 2);
  // Puts a unit together with the low byte first: the bytes 41 00 give 0x0041.
  const auto unit = [&](std::size_t k) {
    return static_cast<std::uint32_t>(blob[2 * k]) |
           (static_cast<std::uint32_t>(blob[2 * k + 1]) << 8);
  };
  const std::size_t n = blob.size() / 2;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t u = unit(k);
    if (is_high(u)) {
      if (k + 1 >= n || !is_low(unit(k + 1))) return Failure("unpaired surrogate");
      // Each half carries ten bits above an offset of 0x10000. D83D DE00 gives 0x10000 + (0x3D <<
      // 10) + 0x200 = 0x1F600.
      platform::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      // The low half was consumed with the high one; without this step the next round would refuse
      // it as unpaired.
      ++k;
    } else if (is_low(u)) {
      return Failure("unpaired surrogate");
    } else {
      platform::append_utf8(out, u);
    }
  }
  return {};
}

// Strict UTF-8 to UTF-16LE bytes.
std::expected<void, std::string> utf8_to_utf16le(std::string_view text, std::string& out) {
  // Low byte first, matching unit() in the other direction.
  const auto put = [&](std::uint32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::uint32_t cp;
    std::size_t len;
    if (b0 < 0x80) {
      cp = b0, len = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
      // The lead byte gives the sequence length and the top bits of the code point; each
      // continuation byte below adds six more.
      cp = b0 & 0x1F, len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F, len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07, len = 4;
    } else {
      return Failure("invalid UTF-8");
    }
    // Must come before the loop that reads the continuation bytes, or a sequence cut off at the
    // end would be read past the text.
    if (i + len > text.size()) return Failure("invalid UTF-8");
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) return Failure("invalid UTF-8");
      cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point for each sequence length, indexed by len. C0 80 decodes to 0 with
    // len 2, below 0x80, and is refused as an overlong form.
    constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return Failure("invalid UTF-8");
    if (cp >= 0x10000) {
      // Above 0xFFFF the code point is split into a pair: 0x1F600 less 0x10000 is 0xF600, giving
      // D83D and then DE00.
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
    i += len;
  }
  return {};
}

using data::append_json_string;

// A strict reader for this one small format; it only needs to skip unknown values generically.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  std::expected<Token, std::string> token() {
    space();
    // This failure stands when the text opens with neither bracket.
    std::expected<Token, std::string> result = Failure("invalid type, expected struct Token");
    if (eat('{'))
      result = token_object();
    else if (eat('['))
      result = token_array();
    if (!result) return result;
    space();
    // Only white space may follow the value, so a second value or leftover text makes the whole
    // blob unreadable.
    if (i_ != s_.size()) return Failure("trailing characters after struct Token");
    return result;
  }

 private:
  // Bounds the recursion of skip_value, so that deeply nested unknown input ends in an error
  // instead of exhausting the stack.
  static constexpr int kMaxDepth = 128;

  std::string_view s_;
  std::size_t i_ = 0;
  // Lowered only when a bracket closes properly. That is enough, because any failure ends the
  // whole read.
  int depth_ = 0;

  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  bool at_end() const { return i_ >= s_.size(); }
  bool eat(char c) {
    if (at_end() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  void space() {
    while (!at_end() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }

  // Reads exactly four digits of either case, shifting four bits for each: "00e9" gives 0xE9.
  std::expected<std::uint32_t, std::string> hex4() {
    if (i_ + 4 > s_.size()) return Failure("bad \\u escape");
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else
        return Failure("bad \\u escape");
    }
    return v;
  }

  // A JSON string, escapes decoded, into `out`.
  std::expected<void, std::string> string(std::string& out) {
    if (!eat('"')) return Failure("invalid type, expected a string");
    while (true) {
      if (at_end()) return Failure("unterminated string");
      const char c = s_[i_++];
      if (c == '"') return {};
      // JSON requires control characters to be escaped, so a raw line break inside a string is
      // refused.
      if (static_cast<unsigned char>(c) < 0x20) return Failure("control character in a string");
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_end()) return Failure("unterminated string");
      // The one-letter escapes and the characters they stand for, then \uXXXX.
      static constexpr std::string_view kEscapes = "\"\\/bfnrt", kMeanings = "\"\\/\b\f\n\r\t";
      const char escape = s_[i_++];
      // The two tables run in parallel, so the position of the letter picks its character: 'n' is
      // at index 6, where the line feed stands.
      if (const auto k = kEscapes.find(escape); k != std::string_view::npos) {
        out.push_back(kMeanings[k]);
        continue;
      }
      if (escape != 'u') return Failure("invalid escape");
      auto u = hex4();
      if (!u) return Failure(u.error());
      std::uint32_t cp = *u;
      // A low half is valid only directly after a high one, which the next branch consumes itself;
      // met here it stands alone.
      if (is_low(cp)) return Failure("unpaired surrogate escape");
      if (is_high(cp)) {
        if (!eat('\\') || !eat('u')) return Failure("unpaired surrogate escape");
        auto low = hex4();
        if (!low) return Failure(low.error());
        if (!is_low(*low)) return Failure("unpaired surrogate escape");
        cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
      }
      platform::append_utf8(out, cp);
    }
  }

  // On success and on failure alike the local text passes through take_secret, so its buffer is
  // cleared before it is freed.
  std::expected<data::Secret, std::string> secret_text() {
    space();
    std::string text;
    auto ok = string(text);
    if (!ok) {
      take_secret(text);  // wipes what was read so far
      return Failure(ok.error() + ", expected struct Token");
    }
    return take_secret(text);
  }

  // A non-negative integer literal (no fraction, no exponent) that fits in 64 bits.
  std::expected<std::uint64_t, std::string> unsigned_integer() {
    space();
    const std::size_t start = i_;
    while (!at_end() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    const std::string_view digits = s_.substr(start, i_ - start);
    // A minus sign lands here as well, since no digit precedes it.
    if (digits.empty()) return Failure("invalid type, expected an unsigned integer");
    if (digits.size() > 1 && digits[0] == '0') return Failure("invalid number");
    if (peek() == '.' || peek() == 'e' || peek() == 'E')
      return Failure("invalid type: floating point, expected an unsigned integer");
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{}) return Failure("number out of range");
    return value;
  }

  // Checks the form only and computes no value, so size does not matter: "-0.5e+3" passes, "01",
  // "1." and "1e" fail.
  std::expected<void, std::string> number() {
    eat('-');
    const auto digits = [&] {
      const std::size_t start = i_;
      while (!at_end() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      return i_ - start;
    };
    if (eat('0')) {
      if (peek() >= '0' && peek() <= '9') return Failure("invalid number");
    } else if (digits() == 0) {
      return Failure("invalid number");
    }
    if (eat('.') && digits() == 0) return Failure("invalid number");
    if (eat('e') || eat('E')) {
      // At most one sign is taken; "e+-3" fails because no digit follows the first sign.
      if (!eat('+')) eat('-');
      if (digits() == 0) return Failure("invalid number");
    }
    return {};
  }

  std::expected<void, std::string> literal(std::string_view word) {
    // Near the end of the text substr returns a shorter piece, which compares unequal, so a
    // cut-off word fails without reading beyond the end.
    if (s_.substr(i_, word.size()) != word) return Failure("invalid value");
    i_ += word.size();
    return {};
  }

  // Any JSON value, checked and thrown away.
  std::expected<void, std::string> skip_value() {
    space();
    const char c = peek();
    if (c == '"') {
      std::string ignored;
      // An unknown member may hold sensitive text too, so even the ignored string is cleared.
      WipeOnExit wipe{ignored};
      return string(ignored);
    }
    if (c == 't') return literal("true");
    if (c == 'f') return literal("false");
    if (c == 'n') return literal("null");
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    if (c != '{' && c != '[') return Failure("invalid value");
    // Level 128 is still accepted and level 129 fails.
    if (++depth_ > kMaxDepth) return Failure("nesting too deep");
    ++i_;
    const char close = c == '{' ? '}' : ']';
    space();
    if (!eat(close)) {
      // A comma obliges the next round to find a key or a value, so a trailing comma is an error
      // in both kinds of container.
      do {
        if (c == '{') {
          space();
          std::string key;
          if (auto ok = string(key); !ok) return ok;
          space();
          if (!eat(':')) return Failure("expected ':'");
        }
        if (auto ok = skip_value(); !ok) return ok;
        space();
      } while (eat(','));
      if (!eat(close)) return Failure("expected ',' or a closing bracket");
    }
    --depth_;
    return {};
  }

  // The members of an object whose '{' has been read, up to and with its '}': each key goes to
  // `member`, which reads the value.
  template <class ReadMember>
  std::expected<void, std::string> members(ReadMember member) {
    space();
    if (eat('}')) return {};
    do {
      space();
      std::string key;
      if (auto ok = string(key); !ok) return Failure(ok.error());
      space();
      if (!eat(':')) return Failure("expected ':'");
      // The callback must consume exactly one value, since the loop expects a comma or the closing
      // brace right after it.
      if (auto ok = member(key); !ok) return Failure(ok.error());
      space();
    } while (eat(','));
    if (!eat('}')) return Failure("expected ',' or '}'");
    return {};
  }

  // Seconds and nanoseconds since 1970 to the 100-ns count since 1601, checked.
  static std::expected<std::int64_t, std::string> to_count(std::uint64_t secs,
                                                           std::uint64_t nanos) {
    // Nanoseconds have to fit in 32 bits, although a count of a second or more is accepted and
    // carried below.
    if (nanos > UINT32_MAX) return Failure("nanos_since_epoch out of range");
    // Whole seconds hidden in the nanoseconds are carried over: 1,500,000,000 adds one second and
    // leaves 500,000,000.
    if (__builtin_add_overflow(secs, nanos / 1'000'000'000, &secs))
      return Failure("overflow in expires_at");
    nanos %= 1'000'000'000;
    std::int64_t count;
    // The steps short-circuit, so each works on a count already known to fit. One second and 250
    // ns become one second's worth of counts plus 2 plus the 1970 offset; the odd 50 ns are
    // dropped.
    if (secs > static_cast<std::uint64_t>(INT64_MAX) ||
        __builtin_mul_overflow(static_cast<std::int64_t>(secs), kCountsPerSecond, &count) ||
        __builtin_add_overflow(count, static_cast<std::int64_t>(nanos / 100), &count) ||
        __builtin_add_overflow(count, kUnixEpochCount, &count))
      return Failure("overflow in expires_at");
    return count;
  }

  // Accepts [secs, nanos] or an object with the two named members in any order. Unknown members
  // are skipped, while a repeated or missing one is an error.
  std::expected<std::int64_t, std::string> expires_at() {
    space();
    std::optional<std::uint64_t> secs, nanos;
    if (eat('[')) {
      auto s = unsigned_integer();
      if (!s) return Failure(s.error());
      space();
      if (!eat(',')) return Failure("invalid length 1, expected struct SystemTime with 2 elements");
      auto n = unsigned_integer();
      if (!n) return Failure(n.error());
      space();
      if (!eat(']')) return Failure("invalid length, expected struct SystemTime with 2 elements");
      return to_count(*s, *n);
    }
    if (!eat('{')) return Failure("invalid type, expected struct SystemTime");
    auto read = members([&](const std::string& key) -> std::expected<void, std::string> {
      // Points at the number the key fills, or at nothing for an unknown key; a slot that already
      // holds a value reveals a duplicate.
      std::optional<std::uint64_t>* slot = key == "secs_since_epoch"    ? &secs
                                           : key == "nanos_since_epoch" ? &nanos
                                                                        : nullptr;
      if (slot == nullptr) return skip_value();
      if (*slot) return Failure("duplicate field `" + key + "`");
      auto v = unsigned_integer();
      if (!v) return Failure(v.error());
      *slot = *v;
      return {};
    });
    if (!read) return Failure(read.error());
    if (!secs) return Failure("missing field `secs_since_epoch`");
    if (!nanos) return Failure("missing field `nanos_since_epoch`");
    return to_count(*secs, *nanos);
  }

  std::expected<Token, std::string> token_object() {
    static constexpr std::array<std::string_view, 4> kTexts = {"id", "account_id", "token",
                                                               "mfa_token"};
    // Optional, so that a member that is present but empty can be told from one that never
    // appeared.
    std::array<std::optional<data::Secret>, 4> texts;
    std::optional<std::int64_t> expiry;
    auto read = members([&](const std::string& key) -> std::expected<void, std::string> {
      std::size_t k = 0;
      while (k < kTexts.size() && kTexts[k] != key) ++k;
      if (k < kTexts.size()) {
        if (texts[k]) return Failure("duplicate field `" + key + "`");
        auto text = secret_text();
        if (!text) return Failure(text.error());
        texts[k] = std::move(*text);
      } else if (key == "expires_at") {
        if (expiry) return Failure("duplicate field `expires_at`");
        auto e = expires_at();
        if (!e) return Failure(e.error());
        expiry = *e;
      } else {
        return skip_value();
      }
      return {};
    });
    if (!read) return Failure(read.error());
    Token t;
    // Must list the fields in the same order as kTexts, because the shared index k is all that
    // links a key to its field.
    data::Secret* const fields[] = {&t.id, &t.account_id, &t.token, &t.mfa_token};
    for (std::size_t k = 0; k < kTexts.size(); ++k) {
      auto& text = texts[k];
      if (!text) return Failure("missing field `" + std::string(kTexts[k]) + "`");
      *fields[k] = std::move(*text);
    }
    if (!expiry) return Failure("missing field `expires_at`");
    t.expires_at = *expiry;
    return t;
  }

  std::expected<Token, std::string> token_array() {
    Token t;
    data::Secret* const fields[] = {&t.id, &t.account_id, &t.token, &t.mfa_token};
    std::size_t count = 0;
    space();
    // An empty array skips the loop and fails the count check below with length 0.
    if (!eat(']')) {
      do {
        if (count < 4) {
          auto text = secret_text();
          if (!text) return Failure(text.error());
          *fields[count] = std::move(*text);
        } else if (count == 4) {
          auto e = expires_at();
          if (!e) return Failure(e.error());
          t.expires_at = *e;
        } else if (auto ok = skip_value(); !ok) {
          return Failure(ok.error());
        }
        ++count;
        space();
      } while (eat(','));
      if (!eat(']')) return Failure("expected ',' or ']'");
    }
    if (count != 5)
      return Failure("invalid length " + std::to_string(count) +
                     ", expected struct Token with 5 elements");
    return t;
  }
};

}  // namespace

std::expected<platform::SecretBlob, std::string> encode_stored_token(const Token& token) {
  // Has to precede the subtraction: an earlier time would give a negative difference, and the cast
  // below would make it a huge number.
  if (token.expires_at < kUnixEpochCount)
    return Failure("SystemTime must be later than UNIX_EPOCH");
  const auto since = static_cast<std::uint64_t>(token.expires_at - kUnixEpochCount);
  const std::uint64_t secs = since / static_cast<std::uint64_t>(kCountsPerSecond);
  // The remainder is in steps of 100 ns, so the product stays below one second and to_count
  // divides it back without loss.
  const std::uint64_t nanos = (since % static_cast<std::uint64_t>(kCountsPerSecond)) * 100;

  std::string json;
  WipeOnExit wipe_json{json};
  // The 160 covers the fixed keys, quotes and digits, and the sizes cover the texts. Escapes in
  // the texts take extra room; without them the string never moves and leaves no copy behind in a
  // freed buffer.
  json.reserve(160 + token.id.size() + token.account_id.size() + token.token.size() +
               token.mfa_token.size());
  json += "{\"id\":";
  append_json_string(json, token.id.expose());
  json += ",\"account_id\":";
  append_json_string(json, token.account_id.expose());
  json += ",\"token\":";
  append_json_string(json, token.token.expose());
  json += ",\"mfa_token\":";
  append_json_string(json, token.mfa_token.expose());
  json += ",\"expires_at\":{\"secs_since_epoch\":" + std::to_string(secs) +
          ",\"nanos_since_epoch\":" + std::to_string(nanos) + "}}";

  std::string utf16;
  WipeOnExit wipe_utf16{utf16};
  // Enough in every case: one to three UTF-8 bytes make two bytes here and four make four, so the
  // buffer never has to move.
  utf16.reserve(json.size() * 2);
  if (auto ok = utf8_to_utf16le(json, utf16); !ok) return Failure(ok.error());
  // The blob is constructed before the locals are destroyed, so the bytes are still intact when it
  // reads them.
  return platform::SecretBlob(std::as_bytes(std::span(utf16.data(), utf16.size())));
}

// The reader only views text, which therefore has to live until token() returns; the guard clears
// it afterwards. None of the error messages quotes a stored value, only field names, lengths and
// the kind of failure.
std::expected<Token, std::string> decode_stored_token(std::span<const std::byte> blob) {
  std::string text;
  WipeOnExit wipe{text};
  if (auto ok = utf16le_to_utf8(blob, text); !ok) return Failure(ok.error());
  return Reader(text).token();
}

}  // namespace session
