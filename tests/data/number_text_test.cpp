/*
 * Compares the number formatters with tables of exact expected text: fixed decimals with grouped
 * digits, compact numbers with a size suffix, and signed percentages. The remaining tests cover an
 * error message that prints a parsed number, and the conversions from double to integer that clamp
 * at the limits of the target type.
 */
#include "data/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace data {
namespace {

struct FixedCase {
  double value;
  unsigned decimals;
  std::string_view text;
};
// Exact ties round to the even digit: 0.5 gives 0, 1.5 gives 2 and 0.125 gives 0.12. Grouping
// follows rounding, so 999.999 gains a comma. A negative value that rounds to zero keeps its
// minus, but negative zero itself prints without one.
const FixedCase kFixed[] = {
    {1234567.891, 2, "1,234,567.89"},
    {1234, 0, "1,234"},
    {123, 0, "123"},
    {100000, 1, "100,000.0"},
    {12, 3, "12.000"},
    {999.999, 2, "1,000.00"},
    {-1234.5, 0, "-1,234"},
    {0.5, 0, "0"},
    {1.5, 0, "2"},
    {-0.001, 2, "-0.00"},
    {-0.0, 2, "0.00"},
    {0.125, 2, "0.12"},
    {std::numeric_limits<double>::infinity(), 2, "inf"},
    {-std::numeric_limits<double>::infinity(), 2, "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
};

TEST(NumberText, FormatFloat) {
  for (auto [value, decimals, text] : kFixed) {
    SCOPED_TRACE(value);
    EXPECT_EQ(format_float(value, decimals), text) << value;
  }
}

TEST(NumberText, MultiByteGroupSeparator) {
  // U+202F takes three bytes in UTF-8, so a separator has to be handled as a string and not as a
  // single char.
  EXPECT_EQ(format_float(1234567.5, 1, "\u202f", ","), "1\u202f234\u202f567,5");
}

struct CompactCase {
  double value;
  std::string_view text;
};
// The suffix is chosen before rounding to three significant digits, so 999999 gives "1,000k" and
// not "1.00M". Above the trillions the suffix stays T and the digits are grouped: 1.5e15 gives
// "1,500T".
const CompactCase kCompact[] = {
    {0, "0"},
    {5, "5.00"},
    {42, "42.0"},
    {999.4, "999"},
    {999.9, "1,000"},
    {0.5, "0.500"},
    {0.0123, "0.0123"},
    {0.000123456, "0.000123"},
    {1e-13, "0"},
    {1000, "1.00k"},
    {1500, "1.50k"},
    {12345, "12.3k"},
    {123456, "123k"},
    {999999, "1,000k"},
    {1234567, "1.23M"},
    {2500000000, "2.50B"},
    {1e12, "1.00T"},
    {1.5e15, "1,500T"},
    {-1234, "-1.23k"},
    {-0.5, "-0.500"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    // The magnitude saturates: the largest suffix, and no digits after the point.
    {std::numeric_limits<double>::infinity(), "infT"},
    {-std::numeric_limits<double>::infinity(), "-infT"},
};

TEST(NumberText, FormatCompact) {
  for (auto [value, text] : kCompact) {
    SCOPED_TRACE(value);
    EXPECT_EQ(format_compact(value), text);
  }
  EXPECT_EQ(CompactNumber{1500}.to_string(), "1.50k");
  double held = 2500000000;
  EXPECT_EQ(CompactNumberRef{held}.to_string(), "2.50B");
}

// Values are fractions, multiplied by 100. The sign comes from the value before rounding, so
// 0.00001 prints "+0.00%" while exact zero has no sign.
const CompactCase kPercent[] = {
    {0.0123, "+1.23%"},     {-0.05, "-5.00%"},   {0, "0.00%"},
    {12.345, "+1,234.50%"}, {0.00001, "+0.00%"}, {-0.000001, "-0.00%"},
};

TEST(NumberText, FormatPercent) {
  for (auto [value, text] : kPercent) {
    SCOPED_TRACE(value);
    EXPECT_EQ(format_percent(value), text) << value;
  }
}

TEST(NumberText, GroupingError) {
  // The number is printed with the two decimals it was parsed with, hence "-0.50" and not "-0.5".
  EXPECT_EQ(GroupingError{*Float::from_str("-0.50")}.display(),
            "empty grouping (expected > 0.0, got -0.50)");
}

TEST(NumberText, SaturatingConversions) {
  // A plain cast of NaN or of an out-of-range double is undefined in C++. Here NaN becomes 0,
  // large values stop at the limit and fractions are cut towards zero.
  EXPECT_EQ(saturating_u64(std::nan("")), 0u);
  EXPECT_EQ(saturating_u64(1e30), std::numeric_limits<unsigned long long>::max());
  EXPECT_EQ(saturating_i64(-1e30), std::numeric_limits<long long>::min());
  EXPECT_EQ(saturating_i64(-2.7), -2);
}

}  // namespace
}  // namespace data
