#pragma once
// A decimal number as the service sent it: the value and how many decimals its text had, so that
// every view prints it with exactly those decimals (trailing zeros included).
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace data {

// Why a text is not a number, with the messages callers show.
enum class ParseFloatError : std::uint8_t { Empty, Invalid };
std::string_view message(
    ParseFloatError);  // "cannot parse float from empty string" | "invalid float literal"

// Parses decimal text strictly and independently of the locale: an optional sign, digits with at
// most one point (at least one digit), an optional exponent; or exactly "inf" / "NaN" after the
// sign. Overflow gives infinity and underflow zero, both without failure.
std::expected<double, ParseFloatError> parse_f64(std::string_view text);

// The failure of reading a Float from a JSON value.
struct FloatError {
  struct InvalidFloat {};
  struct InvalidString {
    ParseFloatError error;
  };
  struct UnexpectedValue {
    std::string json;
  };  // the value as compact JSON text
  std::variant<InvalidFloat, InvalidString, UnexpectedValue> value;

  // "invalid float" | "invalid string" | "unexpected value: <json>"
  std::string display() const;
};

struct Float {
  double value = 0.0;
  std::uint8_t precision = 0;  // decimals to show, 0 to 8

  // value from parse_f64; precision = characters after the last '.', capped at 8 (256 or more: 0).
  static std::expected<Float, ParseFloatError> from_str(std::string_view text);

  // Reads a JSON number as its shortest round-trip text in fixed notation (so 1e-9 keeps
  // precision 8), and a JSON string through from_str. The JSON variants live in float_json.hpp.

  // Fixed notation with exactly `precision` decimals, correctly rounded (ties to even); negative
  // zero prints without sign; "inf", "-inf", "NaN".
  std::string to_string() const;

  friend bool operator==(const Float&, const Float&) = default;
};

// Writes `value` in fixed notation with `decimals` decimals, with the sign rules of Float.
void append_fixed(std::string& out, double value, unsigned decimals);

}  // namespace data
