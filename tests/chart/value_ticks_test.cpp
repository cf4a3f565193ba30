// Value ticks of linear and logarithmic rows, their labels, and their end on every input.
#include "chart/scale/value_ticks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/scale/short_numbers.hpp"
#include "tests/chart/test_values.hpp"

namespace chart::scale::floating {
namespace {

std::vector<Tick> drain(FloatTicks ticks) {
  std::vector<Tick> out;
  while (auto tick = ticks.next()) out.push_back(*tick);
  return out;
}

std::vector<std::string> labels(const std::vector<Tick>& ticks) {
  std::vector<std::string> out;
  for (const auto& t : ticks) out.push_back(t.second);
  return out;
}

RowScale row(double min, double max, bool log, float top = 0, float bottom = 320,
             float max_padding = 20) {
  return make_row_scale(min, max, top, bottom, max_padding, log);
}

TEST(LinearTicks, RoundStepsBelowAndAboveTheRange) {
  FloatTicks ticks = floating::ticks(row(100, 200, false));
  const auto& run = std::get<FloatTicks::Linear>(ticks.value);
  EXPECT_EQ(run.step, 20);
  EXPECT_EQ(run.decimals, 3);
  EXPECT_EQ(run.start, 80);
  EXPECT_EQ(run.end, 200);
  EXPECT_EQ(labels(drain(ticks)),
            (std::vector<std::string>{"80.000", "100.000", "120.000", "140.000", "160.000",
                                      "180.000", "200.000", "220.000"}));
}

TEST(LinearTicks, StepsAndDecimalsByTable) {
  struct Case {
    double min, max;
    double step;
    int decimals;
    std::string first;
  };
  const Case cases[] = {
      {0, 1, 0.2, 5, "-0.20000"},   // 30.1 px cover 0.1075
      {-50, 50, 20, 3, "-60.000"},  // fmod keeps the dividend's sign
      {1e6, 2e6, 200000, 0, "800000"},
      {20000, 20010, 2, 4, "19998.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
    FloatTicks ticks = floating::ticks(row(c.min, c.max, false));
    const auto& run = std::get<FloatTicks::Linear>(ticks.value);
    EXPECT_NEAR(run.step, c.step, c.step * 1e-9);
    EXPECT_EQ(run.decimals, c.decimals);
    const auto all = drain(ticks);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().second, c.first);
    // The value is the label read back.
    for (const auto& [value, label] : all) EXPECT_EQ(fixed(value, c.decimals), label);
  }
}

TEST(LogTicks, PowersOfTenThenDigitsInQueueOrder) {
  const auto all = drain(floating::ticks(row(100, 10000, true)));
  EXPECT_EQ(labels(all),
            (std::vector<std::string>{"100.00", "1000.0", "10000", "500.00", "5000.0"}));
  EXPECT_EQ(all[3].first, 500);
}

TEST(LogTicks, FinerRowsRefineWithinDecades) {
  // One decade over 320 pixels: every digit, then deeper levels while they keep 20 px apart.
  const auto all = drain(floating::ticks(row(10, 100, true)));
  ASSERT_GE(all.size(), 9u);
  EXPECT_EQ(all[0].second, "10.000");
  EXPECT_EQ(all[1].second, "100.00");
  // 0.9 of the lowest decade is 12.8 px away, 0.8 is 27.1 px: the list 4, 2, 6, 8.
  EXPECT_EQ(all[2].second, "40.000");
  for (const auto& [value, label] : all) {
    EXPECT_GE(value, 7);
    EXPECT_LE(value, 140);
  }
}

TEST(LogTicks, LabelDecimalsFollowTheMagnitude) {
  struct Case {
    std::int32_t n;
    int decimals;
  };
  const Case cases[] = {{4, 0},
                        {5, 0},
                        {0, 4},
                        {-3, 7},
                        {-4, 8},
                        {-100, 8},
                        {std::numeric_limits<std::int32_t>::min(), 8},
                        {std::numeric_limits<std::int32_t>::max(), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(decimals_from(c.n), c.decimals);
  }
}

TEST(DegenerateTicks, NothingOrASingleZero) {
  EXPECT_TRUE(drain(floating::ticks(row(5, 5, false))).empty());
  EXPECT_TRUE(drain(floating::ticks(row(5, 5, true))).empty());
  EXPECT_TRUE(drain(floating::ticks(row(1, 2, false, 100, 100))).empty());  // no height
  EXPECT_TRUE(drain(floating::ticks(row(1, std::nan(""), false))).empty());
  EXPECT_TRUE(drain(floating::ticks(row(1, INFINITY, true))).empty());
  const auto zero = drain(floating::ticks(row(0, 100, true)));
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero[0].second, "0.00000000");
}

// Ranges that would never end or would queue without bound end within their limits.
TEST(ExtremeTicks, EndForEveryRange) {
  const double at = 1e20;
  const double next = std::nextafter(std::nextafter(at, INFINITY), INFINITY);
  struct Case {
    double min, max;
    bool log;
    float top, bottom;
  };
  const Case cases[] = {
      {at, next, false, 0, 320},
      {1e-300, 1e300, true, 0, 320},
      {1e-300, 1e300, false, 0, 320},
      {-1e308, 1e308, false, 0, 320},
      {1e-300, 1e300, true, -1e30f, 1e30f},
      {1, 2, true, 0, 1e30f},
      {1, 1.0000001, false, 0, 1e30f},
      {1e-320, 1e-310, true, 0, 320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " log " << c.log);
    const auto all = drain(floating::ticks(row(c.min, c.max, c.log, c.top, c.bottom)));
    EXPECT_LE(all.size(), 200000u);
  }
}

// Values too wide for an axis are written in powers of a thousand: one value with two decimals,
// a row of ticks in the unit of its largest with the decimals that tell them apart.
TEST(ShortNumbers, ValuesAndTicksByTable) {
  struct Case {
    double value;
    const char* text;
  };
  const Case values[] = {
      {8'765'432'109'876, "8.77T"},
      {17.4e12, "17.40T"},
      {1'234, "1.23K"},
      {999'999, "1.00M"},
      {-2'500'000, "-2.50M"},
      {1.5e15, "1.50e15"},
      {3.2e20, "320.00e18"},
      {0, "0.00"},
      {999.5, "999.50"},
  };
  for (const Case& c : values)
    EXPECT_EQ(short_text(c.value, short_form(c.value)), c.text) << c.value;
  EXPECT_EQ(short_form(999.5).exponent, 0);  // below a thousand: no short form
  EXPECT_EQ(short_form(kNaN).exponent, 0);

  const std::vector<double> trillions = {0, 2.5e12, 5e12, 7.5e12};
  const ShortForm form = short_form(trillions);
  std::vector<std::string> texts;
  for (double v : trillions) texts.push_back(short_text(v, form));
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "2.5T", "5.0T", "7.5T"}));
  const std::vector<double> fine = {1'000'000'001, 1'000'000'002};
  EXPECT_EQ(short_form(fine).decimals, 3);  // at most three
}

}  // namespace
}  // namespace chart::scale::floating
