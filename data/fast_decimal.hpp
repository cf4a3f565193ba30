#pragma once
// The fast path of decimal reading, inline so that the JSON reader's hot loop can use it: the
// common shape of prices and amounts, "digits[.digits]" with a mantissa below 2^53 and at most 22
// decimals, where the quotient of two exact doubles is correctly rounded in one IEEE division.
// Internal to the data library.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace data::detail {

inline constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Eight ASCII digits at p as their value, when all eight are digits (one multiply chain instead
// of eight dependent steps).
inline bool eight_digits(const char* p, std::uint64_t& value) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if ((((v & 0xF0F0F0F0F0F0F0F0ull) |
        (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) != 0x3333333333333333ull))
    return false;
  v -= 0x3030303030303030ull;
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  value = v;
  return true;
}

// Unsigned "digits[.digits]" only; false for anything else (the caller handles signs and takes
// the general path).
inline bool fast_decimal(std::string_view s, double& value, int& fraction_digits, bool& has_point) {
  std::uint64_t mantissa = 0;
  std::size_t i = 0, n = s.size();
  if (n == 0 || n > 24) return false;
  const char* p = s.data();
  std::size_t digits = 0;
  for (; i < n && is_digit(p[i]); ++i, ++digits)
    mantissa = mantissa * 10 + std::uint64_t(p[i] - '0');
  has_point = i < n && p[i] == '.';
  fraction_digits = 0;
  if (has_point) {
    ++i;
    std::uint64_t eight;
    while (i + 8 <= n && digits + static_cast<std::size_t>(fraction_digits) + 8 <= 19 &&
           eight_digits(p + i, eight)) {
      mantissa = mantissa * 100000000 + eight;
      i += 8;
      fraction_digits += 8;
    }
    for (; i < n && is_digit(p[i]); ++i, ++fraction_digits)
      mantissa = mantissa * 10 + std::uint64_t(p[i] - '0');
  }
  std::size_t total = digits + static_cast<std::size_t>(fraction_digits);
  // 19 digits cannot overflow; below 2^53 every integer is exact.
  if (i != n || total == 0 || total > 19 || mantissa >= (std::uint64_t{1} << 53) ||
      fraction_digits > 22)
    return false;
  value = static_cast<double>(mantissa) / kPow10[fraction_digits];
  return true;
}

// One pass over a JSON string's content (from just after its opening quote):
// "[sign]digits[.digits]" ending at the closing quote, converted and its decimals counted as it is
// read. Gives the closing quote's address, or nullptr when the text has another shape (escapes,
// exponents, the "inf"/"NaN" words, too many digits), which the caller then reads by the general
// path. The same value and precision as fast_float on the same text. Reads up to 7 bytes beyond the
// closing quote: the document's padding makes that safe.
inline const char* quoted_decimal(const char* p, double& value, std::uint8_t& precision) {
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* start = p;
  std::uint64_t mantissa = 0;
  while (is_digit(*p)) mantissa = mantissa * 10 + std::uint64_t(*p++ - '0');
  auto integer_digits = static_cast<std::size_t>(p - start);
  std::size_t fraction_digits = 0;
  if (*p == '.') {
    const char* fraction = ++p;
    std::uint64_t eight;
    if (integer_digits <= 11 && eight_digits(p, eight)) {
      mantissa = mantissa * 100000000 + eight;
      p += 8;
    }
    while (is_digit(*p)) mantissa = mantissa * 10 + std::uint64_t(*p++ - '0');
    fraction_digits = static_cast<std::size_t>(p - fraction);
  }
  std::size_t total = integer_digits + fraction_digits;
  // 19 digits cannot overflow; below 2^53 every integer is exact.
  if (*p != '"' || total == 0 || total > 19 || mantissa >= (std::uint64_t{1} << 53)) return nullptr;
  value = static_cast<double>(mantissa) / kPow10[fraction_digits];
  if (negative) value = -value;
  precision = static_cast<std::uint8_t>(fraction_digits > 8 ? 8 : fraction_digits);
  return p;
}

// Float::from_str's fast path: a sign, then fast_decimal; precision = decimals capped at 8.
inline bool fast_float(std::string_view text, double& value, std::uint8_t& precision) {
  std::string_view body = text;
  bool negative = !body.empty() && body[0] == '-';
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) body.remove_prefix(1);
  int fraction_digits = 0;
  bool has_point = false;
  if (!fast_decimal(body, value, fraction_digits, has_point)) return false;
  if (negative) value = -value;
  precision = static_cast<std::uint8_t>(fraction_digits > 8 ? 8 : fraction_digits);
  return true;
}

}  // namespace data::detail
