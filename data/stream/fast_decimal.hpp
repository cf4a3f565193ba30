#pragma once
// The common shape of the stream's decimal texts ("27123.45", "-0.0025"), read in one tight pass
// with exactly the result of data::Float::from_str: up to 15 significant digits and 22 decimals
// make mantissa / 10^decimals one correctly rounded division. Any other text (exponents, "inf",
// long digit runs, malformed input) answers none, and the caller falls back to Float::from_str.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "data/float.hpp"

namespace stream {

[[gnu::always_inline]] inline std::optional<data::Float> fast_decimal(std::string_view text) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const auto digit = [&](unsigned& d) {
    return p != end && (d = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0')) < 10;
  };

  // Integer digits; leading zeros are not significant.
  const char* const integer = p;
  while (p != end && *p == '0') ++p;
  const char* const first = p;
  std::uint64_t mantissa = 0;
  unsigned d;
  while (digit(d)) {
    mantissa = mantissa * 10 + d;
    ++p;
  }
  std::ptrdiff_t significant = p - first;
  bool any = p != integer;

  std::ptrdiff_t decimals = 0;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    if (mantissa == 0) {
      while (p != end && *p == '0') ++p;  // still leading zeros
    }
    const char* const counted = p;
    while (digit(d)) {
      mantissa = mantissa * 10 + d;
      ++p;
    }
    significant += p - counted;
    decimals = p - fraction;
    any = any || decimals > 0;
  }
  // The mantissa may have wrapped past 15 digits; such texts are refused before it is used.
  if (p != end || !any || significant > 15 || decimals > 22) return std::nullopt;
  const double value = static_cast<double>(mantissa) / kPow10[decimals];
  return data::Float{negative ? -value : value,
                     static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(decimals, 8))};
}

}  // namespace stream
