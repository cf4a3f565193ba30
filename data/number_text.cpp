/*
 * Turns doubles into display text and into integers clamped to their type's range. format_float
 * does the grouping for the other two formatters: format_compact first picks a divisor, suffix and
 * number of decimals, and format_percent scales by 100 and adds the sign.
 */
#include "data/number_text.hpp"

#include <cmath>
#include <limits>

namespace data {

long long saturating_i64(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value <= -9223372036854775808.0) return std::numeric_limits<long long>::min();
  // The bound is 2^63 because the largest long long, 2^63 - 1, has no exact double; 2^63 itself
  // must already saturate.
  if (value >= 9223372036854775808.0) return std::numeric_limits<long long>::max();
  return static_cast<long long>(value);
}

unsigned long long saturating_u64(double value) {
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= 18446744073709551616.0) return std::numeric_limits<unsigned long long>::max();
  return static_cast<unsigned long long>(value);
}

std::string format_float(double value, unsigned decimals, std::string_view group_separator,
                         std::string_view decimal_separator) {
  std::string fixed;
  append_fixed(fixed, value, decimals);
  std::string_view text = fixed;
  std::string out;
  out.reserve(text.size() + text.size() / 3 * group_separator.size() + 2);
  // The sign is set aside so that it does not count as a digit: -123456 would otherwise become
  // -,123,456.
  if (text.starts_with('-')) {
    out += '-';
    text.remove_prefix(1);
  }
  std::size_t point = text.find('.');
  std::string_view integer = text.substr(0, point);
  // The first group takes the one to three digits left over: 1234567 gives 1, then 234 and 567,
  // while 123456 starts with a full 123.
  std::size_t first = integer.size() % 3 == 0 ? 3 : integer.size() % 3;
  out += integer.substr(0, first);
  for (std::size_t i = first; i < integer.size(); i += 3) {
    out += group_separator;
    out += integer.substr(i, 3);
  }
  if (point != std::string_view::npos) {
    out += decimal_separator;
    out += text.substr(point + 1);
  }
  return out;
}

std::string format_compact(double value, std::string_view group_separator,
                           std::string_view decimal_separator) {
  // The magnitude is chosen on the truncated value, before rounding: 999.9 prints as 1,000.
  unsigned long long m = saturating_u64(std::fabs(value));
  double divisor = 1;
  std::string_view suffix;
  if (m < 1'000ull) {
  } else if (m < 1'000'000ull) {
    divisor = 1e3, suffix = "k";
  } else if (m < 1'000'000'000ull) {
    divisor = 1e6, suffix = "M";
  } else if (m < 1'000'000'000'000ull) {
    divisor = 1e9, suffix = "B";
  } else {
    divisor = 1e12, suffix = "T";
  }
  double y = value / divisor;
  long long decimals = 0;
  if (y == 0) {
    decimals = 0;
  } else if (std::fabs(y) < 1) {
    // Leading zeros after the point are added to three digits: for 0.0123 the logarithm is about
    // -1.9, so 1 + 3 gives four decimals.
    decimals = saturating_i64(std::trunc(-std::log10(std::fabs(y))) + 3);
    // A tiny value such as 5e-14 would need 16 decimals and is printed with none.
    if (decimals > 15) decimals = 0;
  } else {
    // Counted in floating point and then converted: infinity has the most digits there are,
    // where adding one to the saturated count would overflow.
    long long digits = saturating_i64(std::trunc(std::log10(std::fabs(y))) + 1);
    // 12.3 has two integer digits and gets one decimal; 1.5 has one and gets two, as in 1.50k.
    decimals = digits > 3 ? 0 : 3 - digits;
  }
  std::string out =
      format_float(y, static_cast<unsigned>(decimals), group_separator, decimal_separator);
  out += suffix;
  return out;
}

std::string format_percent(double ratio) {
  // The sign is chosen before rounding, so 0.00001 prints as +0.00%, while exact zero has no sign.
  std::string out = ratio > 0 ? "+" : "";
  out += format_float(ratio * 100, 2, ",", ".");
  out += '%';
  return out;
}

std::string GroupingError::display() const {
  return "empty grouping (expected > 0.0, got " + grouping.to_string() + ")";
}

}  // namespace data
