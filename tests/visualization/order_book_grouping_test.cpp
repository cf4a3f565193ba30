/*
 * Checks how an order book is merged into coarser price steps, from the bottom up: comparing
 * doubles, rounding one price to a step, summing neighbouring levels that round alike, and
 * preparing both sides for display. prepare_levels is given the asks, the bids, a row limit per
 * side, an optional step and whether amounts are in quote units.
 */
#include "src/visualization/order_book_grouping.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/visualization/market_fixture.hpp"

namespace visualization {
namespace {

using fixture::f;
using fixture::level;

// Near 1.0 the limit lies between 2e-9 and 4e-9. At 1e12 neighbouring doubles are already about
// 1.2e-4 apart, so two steps away must still count as equal. The difference of the two extremes
// overflows to infinity and must count as unequal.
TEST(NearlyEqual, ToleranceAndNeighbours) {
  EXPECT_TRUE(nearly_equal(0.0, -0.0));
  EXPECT_TRUE(nearly_equal(1.0, 1.0 + 2e-9));
  EXPECT_FALSE(nearly_equal(1.0, 1.0 + 4e-9));
  const double big = 1e12;
  EXPECT_TRUE(nearly_equal(big, std::nextafter(std::nextafter(big, 2e12), 2e12)));
  EXPECT_FALSE(nearly_equal(-1e-300, 1e-300 + 1));
  EXPECT_FALSE(
      nearly_equal(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()));
}

struct RoundRow {
  const char* name;
  double price;
  double step;
  bool ask;
  double expected;
};

// In doubles 0.3 modulo 0.1 leaves just under 0.1, which has to be read as a whole step so that
// the price stays at 0.3. Results take the step's precision, not the price's.
TEST(RoundToStep, AsksUpBidsDownOnTheGridUnchanged) {
  const RoundRow rows[] = {{"ask up", 100.2, 0.5, true, 100.5},
                           {"bid down", 100.2, 0.5, false, 100.0},
                           {"ask on the grid", 100.5, 0.5, true, 100.5},
                           {"inexact remainder is a whole step", 0.3, 0.1, true, 0.3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Float step = f(row.step, 1);
    Float out = row.ask ? round_up_to_step(f(row.price, 2), step)
                        : round_down_to_step(f(row.price, 2), step);
    EXPECT_DOUBLE_EQ(out.value, row.expected);
    EXPECT_EQ(out.precision, 1);
  }
}

// 100.1 and 100.3 both round up to 100.5 and give one level of amount 3, with the finer of their
// amount precisions, 5; 100.7 goes to 101.0 alone. The bids 99.9 and 99.6 both round down to 99.5.
TEST(GroupedLevels, MergesRunsAtOneGroupedPrice) {
  std::vector<data::Order> asks = {level(100.1, 1, 1, 2), level(100.3, 1, 2, 5),
                                   level(100.7, 1, 4, 0)};
  GroupedLevels grouped(asks, round_up_to_step, f(0.5, 1));
  auto first = grouped.next();
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->price.value, 100.5);
  EXPECT_DOUBLE_EQ(first->amount.value, 3);
  EXPECT_EQ(first->amount.precision, 5);
  auto second = grouped.next();
  ASSERT_TRUE(second);
  EXPECT_DOUBLE_EQ(second->price.value, 101.0);
  EXPECT_FALSE(grouped.next());

  std::vector<data::Order> bids = {level(99.9, 1, 1, 0), level(99.6, 1, 1, 0)};
  GroupedLevels bid_groups(bids, round_down_to_step, f(0.5, 1));
  auto bid = bid_groups.next();
  ASSERT_TRUE(bid);
  EXPECT_DOUBLE_EQ(bid->price.value, 99.5);
  EXPECT_DOUBLE_EQ(bid->amount.value, 2);
  EXPECT_FALSE(bid_groups.next());
}

// In quote units an amount is multiplied by its price, 2 x 0.125 = 0.25, and keeps its own
// precision. With grouping the multiplication follows the merge.
TEST(PrepareLevels, QuoteUnitsWithoutGroupingAndAfterMerging) {
  std::vector<data::Order> asks = {level(2, 0, 0.125, 3)};
  auto plain = prepare_levels(asks, {}, 5, std::nullopt, true);
  ASSERT_EQ(plain.asks.rows().size(), 1u);
  EXPECT_DOUBLE_EQ(plain.asks.rows()[0].amount.value, 0.25);
  EXPECT_EQ(plain.asks.rows()[0].amount.precision, 3);

  std::vector<data::Order> two = {level(100.1, 1, 1, 0), level(100.3, 1, 1, 0)};
  auto grouped = prepare_levels(two, {}, 5, f(0.5, 1), true);
  ASSERT_EQ(grouped.asks.rows().size(), 1u);
  EXPECT_DOUBLE_EQ(grouped.asks.rows()[0].amount.value, 201.0);  // 100.5 x 2, not 100.1 + 100.3
}

TEST(PrepareLevels, RowLimitsBorrowingAndEmptySides) {
  std::vector<data::Order> asks;
  for (int i = 0; i < 10; ++i) asks.push_back(level(100 + 0.1 * i, 1, 1, 0));
  auto plain = prepare_levels(asks, {}, 3, std::nullopt, false);
  EXPECT_EQ(plain.asks.rows().size(), 3u);
  // Without grouping or conversion the rows point into the caller's vector, which therefore has to
  // outlive the result.
  EXPECT_EQ(plain.asks.rows().data(), asks.data());  // read in place
  EXPECT_TRUE(plain.bids.rows().empty());
  auto grouped = prepare_levels(asks, {}, 2, f(0.5, 1), false);
  // Two rows drawing on nine levels: 100.0 on the grid, then 100.1 to 100.5 up to 100.5.
  ASSERT_EQ(grouped.asks.rows().size(), 2u);
  EXPECT_DOUBLE_EQ(grouped.asks.rows()[0].amount.value, 1);
  EXPECT_DOUBLE_EQ(grouped.asks.rows()[1].amount.value, 5);
  // A limit of zero leaves both sides empty even though levels and a valid step are given.
  auto none = prepare_levels(asks, asks, 0, f(0.5, 1), true);
  EXPECT_TRUE(none.asks.rows().empty());
  EXPECT_TRUE(none.bids.rows().empty());
}

// NaN, infinity, zero and negative steps leave the levels as they came: two rows, the first still
// at 100.1 with its own precision of 2 rather than the step's 1.
TEST(PrepareLevels, StepsThatAreNoStepMeanNoGrouping) {
  std::vector<data::Order> asks = {level(100.1, 2, 1, 0), level(100.3, 2, 1, 0)};
  const double steps[] = {std::nan(""), std::numeric_limits<double>::infinity(), 0, -0.5};
  for (double step : steps) {
    SCOPED_TRACE(step);
    auto out = prepare_levels(asks, asks, 5, f(step, 1), false);
    ASSERT_EQ(out.asks.rows().size(), 2u);
    EXPECT_DOUBLE_EQ(out.asks.rows()[0].price.value, 100.1);
    EXPECT_EQ(out.asks.rows()[0].price.precision, 2);
  }
  auto huge = prepare_levels(asks, asks, 5, f(1e300, 0), false);
  ASSERT_EQ(huge.asks.rows().size(), 1u);  // an enormous step is a step: one row per side
  ASSERT_EQ(huge.bids.rows().size(), 1u);
}

}  // namespace
}  // namespace visualization
