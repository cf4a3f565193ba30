/*
 * Writes scaled integers and doubles as plain decimal text. Doubles of ordinary size are rounded
 * to an integer of the last digit and then share the integer path.
 */
#include "sim/prices.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace sim {

// An exponent of 18 is the largest whose result fits; zero or less gives 1.
std::int64_t pow10(int exponent) {
  std::int64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= 10;
  return result;
}

void append_fixed(std::string& out, std::int64_t value, int decimals) {
  if (value < 0) {
    out.push_back('-');
    value = -value;
  }
  const std::int64_t scale = pow10(decimals);
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value / scale);
  out.append(buffer, end);
  if (decimals == 0) return;
  out.push_back('.');
  std::int64_t fraction = value % scale;
  char digits[20];
  // Filled from the right so that leading zeros are kept: 7310 with 5 decimals has fraction 7310
  // and gives "0.07310".
  for (int i = decimals - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  out.append(digits, static_cast<std::size_t>(decimals));
}

std::string fixed_text(std::int64_t value, int decimals) {
  std::string out;
  append_fixed(out, value, decimals);
  return out;
}

std::string decimal_text(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  // The common case as an integer of the last digit: no formatting library, no rounding surprises.
  const double scaled = value * static_cast<double>(pow10(decimals));
  // Below 2^53, about 9.007e15, a double holds each integer exactly, so llround loses nothing
  // here.
  if (std::abs(scaled) < 9e15) {
    std::string out;
    append_fixed(out, std::llround(scaled), decimals);
    return out;
  }
  return fmt::format("{:.{}f}", value, decimals);
}

}  // namespace sim
