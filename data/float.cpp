#include "data/float.hpp"

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

namespace data {
namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The common shape of prices and amounts, "digits[.digits]" with a mantissa below 2^53 and at
// most 22 decimals: the quotient of two exact doubles is correctly rounded in one IEEE division.
// Returns false for anything else (signs are handled by the caller).
// Eight ASCII digits at p as their value, when all eight are digits (one multiply chain
// instead of eight dependent steps).
bool eight_digits(const char* p, std::uint64_t& value) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if ((((v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
       0x3333333333333333ull))
    return false;
  v -= 0x3030303030303030ull;
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  value = v;
  return true;
}

bool fast_decimal(std::string_view s, double& value, int& fraction_digits, bool& has_point) {
  std::uint64_t mantissa = 0;
  std::size_t i = 0, n = s.size();
  if (n == 0 || n > 24) return false;
  const char* p = s.data();
  std::size_t digits = 0;
  for (; i < n && is_digit(p[i]); ++i, ++digits) mantissa = mantissa * 10 + std::uint64_t(p[i] - '0');
  has_point = i < n && p[i] == '.';
  fraction_digits = 0;
  if (has_point) {
    ++i;
    std::uint64_t eight;
    while (i + 8 <= n && digits + fraction_digits + 8 <= 19 && eight_digits(p + i, eight)) {
      mantissa = mantissa * 100000000 + eight;
      i += 8;
      fraction_digits += 8;
    }
    for (; i < n && is_digit(p[i]); ++i, ++fraction_digits)
      mantissa = mantissa * 10 + std::uint64_t(p[i] - '0');
  }
  // 19 digits cannot overflow; below 2^53 every integer is exact.
  if (i != n || digits + fraction_digits == 0 || digits + fraction_digits > 19 ||
      mantissa >= (std::uint64_t{1} << 53) || fraction_digits > 22)
    return false;
  value = static_cast<double>(mantissa) / kPow10[fraction_digits];
  return true;
}

// The shape of a decimal text, found by one strict pass.
struct Shape {
  bool negative = false;
  std::size_t body = 0;           // index after the sign
  int fraction_digits = 0;        // digits after the point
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
        first_nonzero = seen_point ? position : int_digits;
      }
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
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
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (negative_exponent) exponent = -exponent;
  }
  if (!shape.all_zero) {
    // first_nonzero is k for the k-th integer digit (1-based from the left) or -k for the k-th
    // fraction digit; turn it into the power of ten of that digit.
    std::int64_t power = first_nonzero > 0 ? int_digits - first_nonzero : first_nonzero;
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
  if (body == "inf") return negative ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
  if (body == "NaN") return negative ? -std::numeric_limits<double>::quiet_NaN()
                                     : std::numeric_limits<double>::quiet_NaN();
  double value = 0.0;
  int fraction_digits = 0;
  bool has_point = false;
  if (fast_decimal(body, value, fraction_digits, has_point)) return negative ? -value : value;
  auto shape = scan(text);
  if (!shape) return std::unexpected(shape.error());
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value,
                                   std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    value = shape->magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc{} || end != body.data() + body.size()) {
    return std::unexpected(ParseFloatError::Invalid);
  }
  return negative ? -value : value;
}

std::expected<Float, ParseFloatError> Float::from_str(std::string_view text) {
  {
    std::string_view body = text;
    bool negative = !body.empty() && (body[0] == '-' || body[0] == '+');
    if (negative) body.remove_prefix(1);
    double value = 0;
    int fraction_digits = 0;
    bool has_point = false;
    if (fast_decimal(body, value, fraction_digits, has_point)) {
      if (text[0] == '-') value = -value;
      // Without an exponent the characters after the point are the fraction digits.
      return Float{value, static_cast<std::uint8_t>(fraction_digits > 8 ? 8 : fraction_digits)};
    }
  }
  auto value = parse_f64(text);
  if (!value) return std::unexpected(value.error());
  std::uint8_t precision = 0;
  if (auto point = text.rfind('.'); point != std::string_view::npos) {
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
  if (value == 0.0) value = 0.0;  // negative zero prints without a sign
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                 static_cast<int>(decimals));
  if (ec == std::errc{}) {
    out.append(buffer, end);
    return;
  }
  // Only reachable for huge values with many decimals: print in two steps.
  std::string big(350 + decimals, '\0');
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
  if (std::holds_alternative<InvalidFloat>(value)) return "invalid float";
  if (std::holds_alternative<InvalidString>(value)) return "invalid string";
  return "unexpected value: " + std::get<UnexpectedValue>(value).json;
}

}  // namespace data
