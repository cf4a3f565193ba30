/*
 * Converts between JSON values and Float. A number is printed as text first and then read by
 * Float::from_str just like a string, so one rule sets the precision of both.
 */
#include "data/float_json.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

// g++ 12 with sanitizers reports the error variant's string as maybe-uninitialized when it is
// moved into std::expected; it is always initialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace data {

std::expected<Float, FloatError> float_from_json_value(const nlohmann::json& value) {
  if (value.is_number()) {
    double number = value.get<double>();
    // Infinity has to stop here: it would print as "inf", which from_str accepts.
    if (!std::isfinite(number)) return std::unexpected(FloatError{FloatError::InvalidFloat{}});
    char buffer[400];
    // Without a precision argument to_chars writes the fewest digits that read back as the same
    // double, so the number 1.50 becomes "1.5" with precision 1.
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    if (ec != std::errc{}) return std::unexpected(FloatError{FloatError::InvalidFloat{}});
    auto parsed = Float::from_str(std::string_view(buffer, end));
    if (!parsed) return std::unexpected(FloatError{FloatError::InvalidString{parsed.error()}});
    return *parsed;
  }
  if (value.is_string()) {
    auto parsed = Float::from_str(value.get_ref<const std::string&>());
    if (!parsed) return std::unexpected(FloatError{FloatError::InvalidString{parsed.error()}});
    return *parsed;
  }
  return std::unexpected(FloatError{FloatError::UnexpectedValue{value.dump()}});
}

// The result is a JSON string, which keeps trailing zeros: 1.5 with precision 2 gives "1.50" and
// reads back the same.
nlohmann::json float_to_json(const Float& value) { return value.to_string(); }

}  // namespace data
