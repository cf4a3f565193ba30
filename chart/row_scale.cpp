#include "chart/row_scale.hpp"

#include <cmath>

#include "chart/numeric.hpp"

namespace chart {

double RowScale::y(double value) const {
  const double d = logarithmic ? std::log10(value / min) : value - min;
  return static_cast<double>(bottom + padding) + scale * d;
}

float RowScale::row_of(double value) const { return std::floor(y_f32(value)); }

double RowScale::value_at(double y) const {
  const double from_base = y - bottom - padding;
  if (logarithmic) return min * std::pow(10.0, from_base * inverse);
  return min + inverse * from_base;
}

RowScale make_row_scale(double min, double max, float top, float bottom, float max_padding,
                        bool logarithmic) {
  const double denominator = logarithmic ? std::log10(max / min) : max - min;
  const float p = std::fmin(std::floor(0.1f * std::fabs(top - bottom)), max_padding);
  // A flat row (one value throughout) has no span to spread over: its value sits in the middle
  // of the row, clear of the separators at its edges.
  const float padding = denominator == 0
                            ? (top - bottom) / 2
                            : p * static_cast<float>(sign_of(max - min)) * sign_of(top - bottom);
  const double numerator = static_cast<double>(top - bottom - 2 * padding);
  double scale = numerator / denominator;
  double inverse = 1 / scale;
  if (!std::isfinite(scale)) scale = 0;
  if (!std::isfinite(inverse)) inverse = 0;
  return {.min = min,
          .max = max,
          .scale = scale,
          .inverse = inverse,
          .bottom = bottom,
          .top = top,
          .padding = padding,
          .logarithmic = logarithmic};
}

}  // namespace chart
