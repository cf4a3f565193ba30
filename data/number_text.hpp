#pragma once
// Numbers as the views print them: grouped fixed decimals, compact magnitudes with k/M/B/T, and
// signed percentages. Separators are whole UTF-8 characters; the views pass "," and ".".
#include <string>
#include <string_view>

#include "data/float.hpp"

namespace data {

// `decimals` decimals, correctly rounded (ties to even), the integer digits grouped by three.
std::string format_float(double value, unsigned decimals, std::string_view group_separator = ",",
                         std::string_view decimal_separator = ".");

// About three significant digits with a magnitude suffix: 1.50k, 12.3M, 999, 0.0123.
std::string format_compact(double value, std::string_view group_separator = ",",
                           std::string_view decimal_separator = ".");

// A ratio as a signed percentage with two decimals: 0.0123 -> "+1.23%", -0.05 -> "-5.00%".
std::string format_percent(double ratio);

// A value shown in compact form, held by value or by reference.
struct CompactNumber {
  double value;
  std::string to_string() const { return format_compact(value); }
};
struct CompactNumberRef {
  const double& value;
  std::string to_string() const { return format_compact(value); }
};

// An order-book grouping that is not greater than zero.
struct GroupingError {
  Float grouping;
  // "empty grouping (expected > 0.0, got -0.50)"
  std::string display() const;
};

// Saturating conversions: NaN gives 0, out-of-range values the type's bound.
long long saturating_i64(double value);
unsigned long long saturating_u64(double value);

}  // namespace data
