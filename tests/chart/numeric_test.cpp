// Saturating casts and the NaN-aware sign the chart's formulas rely on.
#include "chart/numeric.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tests/chart/test_values.hpp"

namespace chart {
namespace {

TEST(SaturatingCast, TruncatesAndSaturates) {
  struct Case {
    double in;
    std::int32_t i32;
    std::int64_t i64;
    std::int8_t i8;
  };
  constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
  constexpr auto i32min = std::numeric_limits<std::int32_t>::min();
  constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
  constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
  // 3e9 is too big for 32 bits but fits 64, so its i64 column keeps the exact value; 9.3e18 lies
  // just past the 64-bit maximum of about 9.22e18 and saturates at every width. NaN has no nearest
  // limit and becomes 0.
  const Case cases[] = {
      {2.9, 2, 2, 2},
      {-2.9, -2, -2, -2},
      {kNaN, 0, 0, 0},
      {kInf, i32max, i64max, 127},
      {-kInf, i32min, i64min, -128},
      {3e9, i32max, 3'000'000'000, 127},
      {-3e9, i32min, -3'000'000'000, -128},
      {9.3e18, i32max, i64max, 127},
      {-200.5, -200, -200, -128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(saturating_cast<std::int32_t>(c.in), c.i32);
    EXPECT_EQ(saturating_cast<std::int64_t>(c.in), c.i64);
    EXPECT_EQ(saturating_cast<std::int8_t>(c.in), c.i8);
  }
}

TEST(SignOf, KeepsNaNAndTheSignOfZero) {
  EXPECT_EQ(sign_of(0.0), 1.0);
  // 0.0 == -0.0 holds, so this passes only if sign_of reads the sign bit instead of comparing its
  // argument with zero.
  EXPECT_EQ(sign_of(-0.0), -1.0);
  EXPECT_EQ(sign_of(5.0), 1.0);
  EXPECT_EQ(sign_of(-5.0), -1.0);
  // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(sign_of(kNaN)));
  EXPECT_EQ(sign_of(-0.0f), -1.0f);
}

TEST(SaturatingArithmetic, StopsAtTheLimits) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(saturating_add(max, 1), max);
  EXPECT_EQ(saturating_sub(min, 1), min);
  // The true product is about 1.5 times the limit; with one negative factor it stops at min
  // instead.
  EXPECT_EQ(saturating_mul(max / 2, 3), max);
  EXPECT_EQ(saturating_mul(-(max / 2), 3), min);
  EXPECT_EQ(saturating_add(5, -7), -2);
}

}  // namespace
}  // namespace chart
