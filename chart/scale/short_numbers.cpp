/*
 * Picks a power of a thousand for one value or a row of ticks and writes numbers divided by it,
 * with a letter or an exponent behind. A caller takes a ShortForm from one of the short_form
 * overloads and passes it to short_text, so ticks written with one form share their unit and
 * decimals.
 */
#include "chart/scale/short_numbers.hpp"

#include <algorithm>
#include <cmath>

#include "chart/numeric.hpp"
#include "chart/scale/value_ticks.hpp"

namespace chart::scale::floating {

namespace {

constexpr std::uint8_t kValueDecimals = 2;
constexpr std::uint8_t kMostTickDecimals = 3;

// The power of a thousand at or below |value|, at least a thousand; 0 below a thousand.
std::int32_t thousands_exponent(double value) {
  const double magnitude = std::fabs(value);
  // The negated test also catches NaN, which compares false with everything.
  if (!(magnitude >= 1000) || !std::isfinite(magnitude)) return 0;
  const std::int32_t exponent = saturating_exponent(std::log10(magnitude));
  // An exponent of 7 drops to 6, so tens of millions are counted in millions.
  return exponent - exponent % 3;
}

std::string suffix(std::int32_t exponent) {
  switch (exponent) {
    case 3:
      return "K";
    case 6:
      return "M";
    case 9:
      return "B";
    case 12:
      return "T";
    default:
      return "e" + std::to_string(exponent);
  }
}

}  // namespace

ShortForm short_form(double value) {
  ShortForm form{thousands_exponent(value), kValueDecimals};
  // 999,999 is "1000.00K" at two decimals: it reads "1.00M".
  if (form.exponent != 0 &&
      std::fabs(std::round(value / std::pow(10.0, form.exponent) * 100)) >= 100'000)
    form.exponent += 3;
  return form;
}

ShortForm short_form(std::span<const double> ticks) {
  double largest = 0;
  for (double v : ticks)
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  ShortForm form{thousands_exponent(largest), 0};
  if (form.exponent == 0) return form;
  const double unit = std::pow(10.0, form.exponent);
  // Ticks of 1,000,000 and 1,250,000 divide to 1 and 1.25, so both get two decimals.
  for (double v : ticks)
    form.decimals = std::max(form.decimals, std::min(needed_decimals(v / unit), kMostTickDecimals));
  return form;
}

std::string short_text(double value, ShortForm form) {
  // A plain value keeps form.decimals, which the span overload leaves at 0.
  if (form.exponent == 0) return fixed(value, form.decimals);
  if (value == 0) return "0";
  return fixed(value / std::pow(10.0, form.exponent), form.decimals) + suffix(form.exponent);
}

}  // namespace chart::scale::floating
