/*
 * Pins the order, spelling and round trips of the interval tables, and checks that a near miss
 * finds no interval.
 */
#include "data/interval.hpp"

#include <gtest/gtest.h>

namespace data {
namespace {

TEST(Interval, TablesInIndexOrder) {
  // Joining the texts lets one comparison catch a missing, extra or misplaced entry.
  std::string keys, labels;
  for (Interval i : kIntervals) {
    SCOPED_TRACE(interval_key(i));
    keys += std::string(interval_key(i)) + ",";
    labels += std::string(label(i)) + ",";
    EXPECT_EQ(interval_from_key(interval_key(i)), i);
    EXPECT_EQ(interval_from_name(interval_name(i)), i);
  }
  EXPECT_EQ(keys, "1m,3m,5m,15m,30m,1h,2h,4h,6h,12h,1d,3d,1w,");
  EXPECT_EQ(labels, "1M,3M,5M,15M,30M,1H,2H,4H,6H,12H,1D,3D,1W,");
  EXPECT_EQ(label(Interval::TwelveHour), "12H");
  EXPECT_EQ(label(Interval::OneWeek), "1W");
  EXPECT_EQ(interval_seconds(Interval::ThreeDay), 259200);
  EXPECT_EQ(interval_name(Interval::FifteenMinute), "FifteenMinute");
}

TEST(Interval, KeysMatchExactly) {
  // This is the label of one minute, whose key is `1m`; case matters.
  EXPECT_FALSE(interval_from_key("1M"));
  EXPECT_FALSE(interval_from_key("2d"));
  EXPECT_FALSE(interval_from_key(""));
  EXPECT_FALSE(interval_from_name("oneminute"));
}

}  // namespace
}  // namespace data
