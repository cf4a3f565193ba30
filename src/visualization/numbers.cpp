/*
 * Chooses how many decimals a number deserves from its base-10 magnitude, and narrows doubles and
 * floats without undefined conversions. A single price goes through price_text, which takes the
 * larger of its own precision and price_decimals before formatting.
 */
#include "src/visualization/numbers.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "data/number_text.hpp"

namespace visualization {

namespace {
// Decimals past this count print nothing meaningful for a 64-bit float.
constexpr double kMostDecimals = 15;
}  // namespace

unsigned price_decimals(double x) {
  if (std::isnan(x) || std::fabs(x) >= 1) return 2;
  if (x == 0) return 0;
  // Leading zeros after the point plus four: 0.00123 has -log10 of about 2.9, floored to 2, so 6
  // decimals print 0.001230.
  double n = std::floor(-std::log10(std::fabs(x))) + 4;
  return n <= kMostDecimals ? static_cast<unsigned>(n) : 0;
}

unsigned column_decimals(double largest, unsigned cap) {
  double m = std::fabs(largest);
  unsigned result = 0;
  if (m == 0 || std::isnan(m)) {
    result = 0;
  } else if (m < 1) {
    // 0.05 gives 1 + 6 = 7 decimals before the cap.
    double k = std::trunc(-std::log10(m)) + 6;
    result = k > kMostDecimals ? 0 : static_cast<unsigned>(k);
  } else {
    // 1234.5 has 4 integer digits and so gets 2 decimals; infinity counts as 7 digits, which keeps
    // it out of the integer cast.
    double digits = std::isfinite(m) ? std::trunc(std::log10(m)) + 1 : 7;
    result = digits >= 6 ? 0 : static_cast<unsigned>(6 - digits);
  }
  return result < cap ? result : cap;
}

std::uint16_t saturate_text_size(float size) {
  // Negated so that NaN also lands here, before the cast.
  if (!(size > 0)) return 0;
  if (size >= 65535.0f) return 65535;
  return static_cast<std::uint16_t>(size);
}

float to_f32(double value) {
  constexpr double kMost = std::numeric_limits<float>::max();
  if (value > kMost) return std::numeric_limits<float>::infinity();
  if (value < -kMost) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);  // NaN stays NaN
}

double decimal_scale(unsigned decimals) {
  static constexpr double kPowers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  return kPowers[decimals < std::size(kPowers) ? decimals : std::size(kPowers) - 1];
}

std::string format_number(double value, unsigned decimals) {
  return data::format_float(value, decimals, ",", ".");
}

std::string price_text(const data::Float& price) {
  return format_number(price.value,
                       std::max<unsigned>(price.precision, price_decimals(price.value)));
}

}  // namespace visualization
