#include "src/visualization/tick_chart/tick_series.hpp"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(TickSeries, EmptyTradesGiveTheSpreadLinesOnly) {
  auto b = build({}, kSpreads, true);
  EXPECT_EQ(b.ticks, 2u);
  EXPECT_EQ(b.series.ask_line.size(), 2u);
  EXPECT_TRUE(b.series.trade_amounts.empty());
}

}  // namespace
}  // namespace visualization
