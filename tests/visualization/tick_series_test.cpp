#include "src/visualization/tick_chart/tick_series.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "src/visualization/numbers.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace visualization {
namespace {

using fixture::at_seconds;

data::Spread spread(double bid, double ask, double seconds) {
  return {{}, fixture::level(bid, 2, 1, 0), fixture::level(ask, 2, 1, 0), at_seconds(seconds)};
}
data::Trade trade(double price, double seconds, double amount = 1) {
  return fixture::trade(price, 2, amount, 0, seconds);
}

struct Built {
  TickSeries series;
  std::uint64_t ticks = 0;
};
Built build(const std::vector<data::Trade>& trades, const std::deque<data::Spread>& spreads,
            bool markers) {
  Built b;
  b.ticks = build_tick_series(trades, spreads, markers, b.series);
  return b;
}

std::vector<std::uint64_t> indices(const std::vector<TickPoint>& points) {
  std::vector<std::uint64_t> out;
  for (const auto& p : points) out.push_back(p.index);
  return out;
}

const std::deque<data::Spread> kSpreads = {spread(100, 101, 1), spread(100, 102, 3)};
const std::vector<data::Trade> kTrades = {trade(100.5, 2), trade(103, 4)};

TEST(TickSeries, MarkersHiddenShowOnlyTradesOutsideTheSpread) {
  auto b = build(kTrades, kSpreads, false);
  EXPECT_EQ(b.ticks, 3u);
  EXPECT_EQ(indices(b.series.bid_line), (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_TRUE(b.series.trades.empty());
  const TickPoint& bid = b.series.bid_line[2];
  const TickPoint& ask = b.series.ask_line[2];
  EXPECT_DOUBLE_EQ(bid.value, 100);
  EXPECT_DOUBLE_EQ(ask.value, 103);
  EXPECT_EQ(ask.time, at_seconds(3));  // the time of the spread in force
  EXPECT_DOUBLE_EQ(b.series.spread_amount[2].value, 3);
  EXPECT_NEAR(b.series.spread_bps[2].value, 300, 1e-9);
}

TEST(TickSeries, MarkersShownRepeatTheLinesAtEveryTrade) {
  auto b = build(kTrades, kSpreads, true);
  EXPECT_EQ(b.ticks, 4u);
  EXPECT_EQ(indices(b.series.trades), (std::vector<std::uint64_t>{1, 3}));
  ASSERT_EQ(b.series.trade_amounts.size(), 2u);
  EXPECT_TRUE(b.series.trade_amounts[0].rising);
  EXPECT_EQ(indices(b.series.bid_line), (std::vector<std::uint64_t>{0, 1, 2, 3}));
  EXPECT_DOUBLE_EQ(b.series.bid_line[1].value, 100);
  EXPECT_DOUBLE_EQ(b.series.ask_line[1].value, 101);
}

TEST(TickSeries, OrderingRulesOfTheMerge) {
  struct Row {
    const char* name;
    std::vector<data::Trade> trades;
    std::deque<data::Spread> spreads;
    bool markers;
    std::uint64_t ticks;
    std::vector<std::uint64_t> trade_ticks;
  };
  const Row rows[] = {
      {"a tie goes to the spread", {trade(100.5, 1)}, {spread(100, 101, 1)}, true, 2, {1}},
      {"equal prices before the next spread take one tick",
       {trade(100, 2), trade(100, 2.1), trade(100, 2.2)},
       {spread(100, 101, 1)},
       true,
       2,
       {1}},
      {"a run straddling a spread: first, spread, third",
       {trade(100, 2), trade(100, 2.1), trade(100, 3.5)},
       {spread(100, 101, 1), spread(99, 101, 3)},
       true,
       4,
       {1, 3}},
      {"repeated top of book takes one tick",
       {},
       {spread(100, 101, 1), spread(100, 101, 2)},
       true,
       1,
       {}},
      {"a NaN price always differs",
       {},
       {spread(std::nan(""), 101, 1), spread(std::nan(""), 101, 2)},
       true,
       2,
       {}},
      {"trades before the first spread are never shown",
       {trade(150, 0.5)},
       {spread(100, 101, 1)},
       true,
       1,
       {}},
      {"no spreads: markers only", {trade(100, 1), trade(101, 2)}, {}, true, 2, {0, 1}},
      {"no spreads, markers hidden: nothing", {trade(100, 1), trade(101, 2)}, {}, false, 0, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto b = build(row.trades, row.spreads, row.markers);
    EXPECT_EQ(b.ticks, row.ticks);
    EXPECT_EQ(indices(b.series.trades), row.trade_ticks);
  }
}

TEST(TickSeries, ZeroBidGivesZeroBasisPoints) {
  auto b = build({}, {spread(0, 1, 1), spread(std::nan(""), 1, 2)}, false);
  ASSERT_EQ(b.series.spread_bps.size(), 2u);
  EXPECT_EQ(b.series.spread_bps[0].value, 0);
  EXPECT_EQ(b.series.spread_bps[1].value, 0);
}

// A price written with `decimals` digits after the point, `units` of its last digit, as the
// stream's text would read it.
data::Float decimal(std::int64_t units, std::uint8_t decimals) {
  std::string digits = std::to_string(units);
  if (decimals > 0) {
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - decimals, ".");
  }
  return {std::strtod(digits.c_str(), nullptr), decimals};
}

TEST(TickSeries, AConstantSpreadIsOneValueAtEveryPrecision) {
  struct Row {
    std::uint8_t bid_decimals, ask_decimals;
    std::int64_t bid;     // units of the bid's last decimal
    std::int64_t spread;  // units of the finer last decimal
  };
  const Row rows[] = {
      {0, 0, 41021, 8},        {1, 1, 410217, 82},           {2, 2, 4102173, 55},
      {3, 3, 1234567, 1},      {4, 4, 980001, 25},           {5, 5, 4102170001, 3},
      {6, 6, 123456789, 700},  {7, 7, 9876543210, 13},       {8, 8, 4102170000001, 9},
      {9, 9, 123456789012, 1}, {10, 10, 410217000000001, 7}, {1, 2, 410217, 823},
      {3, 0, 41021000, 8000}};
  // The bid moves by uneven steps while the ask keeps the same distance above it.
  const std::int64_t steps[] = {0, 1, 7, 3, 130, 2, 91};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "decimals " << int(row.bid_decimals) << "/"
                                    << int(row.ask_decimals) << ", spread units " << row.spread);
    const std::uint8_t finer = std::max(row.bid_decimals, row.ask_decimals);
    const std::int64_t bid_unit =
        static_cast<std::int64_t>(decimal_scale(finer - row.bid_decimals));
    const std::int64_t ask_unit =
        static_cast<std::int64_t>(decimal_scale(finer - row.ask_decimals));
    std::deque<data::Spread> spreads;
    std::int64_t bid = row.bid;
    for (std::size_t k = 0; k < std::size(steps); ++k) {
      bid += steps[k] * ask_unit;  // both prices stay whole in their own decimals
      const std::int64_t ask = bid * bid_unit + row.spread;
      data::Spread s = spread(0, 0, static_cast<double>(k + 1));
      s.bid.price = decimal(bid, row.bid_decimals);
      s.ask.price = decimal(ask / ask_unit, row.ask_decimals);
      spreads.push_back(s);
    }
    auto b = build({}, spreads, false);
    const double expected = decimal(row.spread, finer).value;
    ASSERT_EQ(b.series.spread_amount.size(), std::size(steps));
    for (const TickPoint& point : b.series.spread_amount) EXPECT_EQ(point.value, expected);
  }
}

TEST(TickSeries, AStretchedSpreadCountsInTheTradesDecimals) {
  data::Spread s = spread(0, 0, 1);
  s.bid.price = decimal(410217, 1);  // 41021.7
  s.ask.price = decimal(410299, 1);  // 41029.9
  data::Trade above = trade(0, 2);
  above.price = decimal(4103025, 2);  // 41030.25
  data::Trade below = trade(0, 3);
  below.price = decimal(4102005, 2);  // 41020.05
  auto b = build({above, below}, {s}, false);
  ASSERT_EQ(b.series.spread_amount.size(), 3u);
  EXPECT_EQ(b.series.spread_amount[0].value, 8.2);
  EXPECT_EQ(b.series.spread_amount[1].value, 8.55);
  EXPECT_EQ(b.series.spread_amount[2].value, 9.85);
}

TEST(TickSeries, EmptyTradesGiveTheSpreadLinesOnly) {
  auto b = build({}, kSpreads, true);
  EXPECT_EQ(b.ticks, 2u);
  EXPECT_EQ(b.series.ask_line.size(), 2u);
  EXPECT_TRUE(b.series.trade_amounts.empty());
}

}  // namespace
}  // namespace visualization
