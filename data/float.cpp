/*
 * Turns decimal text into doubles and back, independently of the locale. from_str tries fast_float
 * first and falls back to parse_f64, where scan checks the whole text before std::from_chars
 * converts it. Printing goes through append_fixed with the number of decimals that from_str
 * counted.
 */
#include "data/float.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/fast_decimal.hpp"

namespace data {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The shape of a decimal text, found by one strict pass.
struct Shape {
  bool negative = false;
  std::size_t body = 0;     // index after the sign
  int fraction_digits = 0;  // digits after the point
  bool has_exponent = false;
  bool all_zero = true;
  // Decimal magnitude estimate for out-of-range results: position of the first non-zero digit
  // relative to the point, plus the exponent (saturated).
  std::int64_t magnitude = 0;
};

std::expected<Shape, ParseFloatError> scan(std::string_view s) {
  Shape shape;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    shape.negative = s[i] == '-';
    ++i;
  }
  shape.body = i;
  int int_digits = 0;
  bool seen_point = false;
  std::int64_t first_nonzero = std::numeric_limits<std::int64_t>::min();  // digit index from point
  std::int64_t position = 0;  // count of integer digits seen, then negative fraction positions
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (is_digit(c)) {
      if (seen_point) {
        ++shape.fraction_digits;
        --position;
      } else {
        ++int_digits;
      }
      if (c != '0' && shape.all_zero) {
        shape.all_zero = false;
        // Both counters already include this digit, so neither result is 0 and the sign tells the
        // sides of the point apart: the 1 in "0123" gives 2, the 5 in "0.05" gives -2.
        first_nonzero = seen_point ? position : int_digits;
      }
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, while "." and a lone sign
  // fail.
  if (int_digits + shape.fraction_digits == 0) return std::unexpected(ParseFloatError::Invalid);
  std::int64_t exponent = 0;
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E') return std::unexpected(ParseFloatError::Invalid);
    shape.has_exponent = true;
    ++i;
    bool negative_exponent = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative_exponent = s[i++] == '-';
    if (i == s.size()) return std::unexpected(ParseFloatError::Invalid);
    for (; i < s.size(); ++i) {
      if (!is_digit(s[i])) return std::unexpected(ParseFloatError::Invalid);
      // Growth stops once the exponent reaches a billion, so a very long one cannot overflow the
      // integer, yet stays far outside the range of a double. The loop still runs on to check the
      // remaining characters.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (negative_exponent) exponent = -exponent;
  }
  if (!shape.all_zero) {
    // first_nonzero is k for the k-th integer digit (1-based from the left) or -k for the k-th
    // fraction digit; turn it into the power of ten of that digit.
    std::int64_t power = first_nonzero > 0 ? int_digits - first_nonzero : first_nonzero;
    // In "1234e400" the first digit stands for 10^3, which gives 403; in "0.05e-400" it stands for
    // 10^-2, which gives -402.
    shape.magnitude = power + exponent;
  }
  return shape;
}

}  // namespace

std::string_view message(ParseFloatError error) {
  return error == ParseFloatError::Empty ? "cannot parse float from empty string"
                                         : "invalid float literal";
}

std::expected<double, ParseFloatError> parse_f64(std::string_view text) {
  if (text.empty()) return std::unexpected(ParseFloatError::Empty);
  std::string_view body = text;
  bool negative = false;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // std::from_chars would also take other spellings, such as "INF". The exact comparisons here,
  // and scan refusing letters other than an exponent's, leave these two words only.
  if (body == "inf")
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  if (body == "NaN")
    return negative ? -std::numeric_limits<double>::quiet_NaN()
                    : std::numeric_limits<double>::quiet_NaN();
  double value = 0.0;
  int fraction_digits = 0;
  bool has_point = false;
  if (detail::fast_decimal(body, value, fraction_digits, has_point))
    return negative ? -value : value;
  // scan gets the text with its sign, so that a second sign, as in "+-5", is refused; from_chars
  // would accept the "-5" left in body.
  auto shape = scan(text);
  if (!shape) return std::unexpected(shape.error());
  auto [end, ec] =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small alike and leaves the value unset, so the
    // magnitude decides: "1e400" becomes infinity, "1e-400" zero.
    value = shape->magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc{} || end != body.data() + body.size()) {
    return std::unexpected(ParseFloatError::Invalid);
  }
  return negative ? -value : value;
}

std::expected<Float, ParseFloatError> Float::from_str(std::string_view text) {
  Float fast;
  if (detail::fast_float(text, fast.value, fast.precision)) return fast;
  auto value = parse_f64(text);
  if (!value) return std::unexpected(value.error());
  std::uint8_t precision = 0;
  if (auto point = text.rfind('.'); point != std::string_view::npos) {
    // Characters are counted, not digits, so an exponent after the point counts too: "1.25" gives
    // 2, "1.5e3" gives 3.
    std::size_t after = text.size() - point - 1;
    precision = after >= 256 ? 0 : static_cast<std::uint8_t>(after > 8 ? 8 : after);
  }
  return Float{*value, precision};
}

void append_fixed(std::string& out, double value, unsigned decimals) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // Negative zero compares equal to 0.0, so the assignment drops its sign. It can come from "-0"
  // or from a negative text that underflows.
  if (value == 0.0) value = 0.0;  // negative zero prints without a sign
  // The largest double has 309 digits before the point; with sign and point that leaves room for
  // 89 decimals, far above the 8 that from_str allows.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                 static_cast<int>(decimals));
  if (ec == std::errc{}) {
    out.append(buffer, end);
    return;
  }
  // Only reachable for huge values with many decimals: print in two steps.
  std::string big(350 + decimals, '\0');
  // 350 characters cover the sign, the integer digits and the point, and each decimal has one
  // more, so the result fits.
  auto r = std::to_chars(big.data(), big.data() + big.size(), value, std::chars_format::fixed,
                         static_cast<int>(decimals));
  out.append(big.data(), r.ptr);
}

std::string Float::to_string() const {
  std::string out;
  append_fixed(out, value, precision);
  return out;
}

std::string FloatError::display() const {
  // The inner ParseFloatError is not part of this text; message() has the words for it.
  if (std::holds_alternative<InvalidFloat>(value)) return "invalid float";
  if (std::holds_alternative<InvalidString>(value)) return "invalid string";
  return "unexpected value: " + std::get<UnexpectedValue>(value).json;
}

}  // namespace data
