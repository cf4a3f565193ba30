#pragma once
// Number helpers the chart's formulas rely on: saturating casts, NaN-skipping minimum and
// maximum, and a sign that keeps NaN and the sign of zero.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace chart {

// floor-free conversion to an integer type: truncates toward zero, NaN gives 0 and values out
// of range give the type's bounds.
template <std::integral I>
I saturating_cast(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<I>::min()))
    return std::numeric_limits<I>::min();
  // The upper bound of a 64-bit type is not a double; its nearest double is one above it.
  if (value >= static_cast<double>(std::numeric_limits<I>::max()))
    return std::numeric_limits<I>::max();
  return static_cast<I>(value);
}

// floor(x) as an i32 with saturation; NaN gives 0.
inline std::int32_t saturating_exponent(double x) {
  return saturating_cast<std::int32_t>(std::floor(x));
}

// Minimum and maximum that pass over a NaN operand (as fmin and fmax), inline for hot loops.
template <std::floating_point T>
constexpr T nan_min(T a, T b) {
  return (a < b || b != b) ? a : b;
}
template <std::floating_point T>
constexpr T nan_max(T a, T b) {
  return (a > b || b != b) ? a : b;
}

// +1 for zero and positive values, -1 for negative values including -0, NaN for NaN.
inline double sign_of(double x) {
  if (std::isnan(x)) return x;
  return std::signbit(x) ? -1.0 : 1.0;
}
inline float sign_of(float x) {
  if (std::isnan(x)) return x;
  return std::signbit(x) ? -1.0f : 1.0f;
}

// i64 arithmetic that saturates instead of overflowing.
inline std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (!__builtin_add_overflow(a, b, &out)) return out;
  return b > 0 ? std::numeric_limits<std::int64_t>::max()
               : std::numeric_limits<std::int64_t>::min();
}
inline std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  return b < 0 ? std::numeric_limits<std::int64_t>::max()
               : std::numeric_limits<std::int64_t>::min();
}
inline std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (!__builtin_mul_overflow(a, b, &out)) return out;
  return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                            : std::numeric_limits<std::int64_t>::max();
}

}  // namespace chart
