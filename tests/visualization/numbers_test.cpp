/*
 * Pins down, from tables of inputs and results, how many decimals a number is shown with and how a
 * text size is squeezed into an integer, edge values included.
 */
#include "src/visualization/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace visualization {
namespace {

struct DecimalsRow {
  double x;
  unsigned expected;
};

// The sign is ignored and NaN falls back to two decimals. At 1e-11 the count reaches 15; 1e-12
// would need 16 and gets 0.
TEST(PriceDecimals, FourSignificantDigitsBelowOne) {
  const DecimalsRow rows[] = {{250.5, 2}, {1, 2},     {0.99, 4},         {0.5, 4},    {0.1, 5},
                              {0.05, 5},  {-0.02, 5}, {0.00012, 7},      {1e-11, 15}, {1e-12, 0},
                              {1e-13, 0}, {0, 0},     {std::nan(""), 2}, {-3000, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_EQ(price_decimals(row.x), row.expected);
  }
}

struct ColumnRow {
  double largest;
  unsigned cap;
  unsigned expected;
};

// A cap of 99 never bites; with cap 2, 0.05 drops from 7 decimals to 2. Zero, NaN and infinity
// give 0.
TEST(ColumnDecimals, SixSignificantDigitsCappedByPrecision) {
  const ColumnRow rows[] = {{0.05, 8, 7},        {0.05, 99, 7},
                            {0.5, 99, 6},        {1e-9, 99, 15},
                            {1e-10, 99, 0},      {1, 99, 5},
                            {5, 99, 5},          {10, 99, 4},
                            {123.4, 99, 3},      {1000, 99, 2},
                            {12345, 99, 1},      {12345, 0, 0},
                            {100000, 99, 0},     {0, 99, 0},
                            {0.05, 2, 2},        {std::numeric_limits<double>::infinity(), 8, 0},
                            {std::nan(""), 8, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.largest);
    EXPECT_EQ(column_decimals(row.largest, row.cap), row.expected);
  }
}

// Fractions are cut, not rounded. NaN and out-of-range values need their own handling because
// converting them straight to an integer is undefined in C++.
TEST(TextSize, SaturatesToSixteenBits) {
  EXPECT_EQ(saturate_text_size(30.0f), 30);
  EXPECT_EQ(saturate_text_size(75.9f), 75);
  EXPECT_EQ(saturate_text_size(-4.0f), 0);
  EXPECT_EQ(saturate_text_size(std::nanf("")), 0);
  EXPECT_EQ(saturate_text_size(1e9f), 65535);
  EXPECT_EQ(saturate_text_size(std::numeric_limits<float>::infinity()), 65535);
}

}  // namespace
}  // namespace visualization
