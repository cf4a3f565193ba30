#include "src/visualization/tick_chart/tick_series.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "src/visualization/numbers.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace visualization {
namespace {

using data::MarketId;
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

std::vector<std::uint64_t> indices(const TickList<TickPoint>& points) {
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

// One market's quotes and trades as the stream brings them, step by step into a store: a seeded
// walk of the best prices (which often stay put) and of trades around them, some at the price of
// the trade before, some stamped before what came ahead of them.
struct StreamShape {
  const char* name;
  bool markers = true;
  double unchanged_quote = 0.3;  // chance a quote keeps the last best prices
  double trading = 0.4;          // chance a step brings trades
  double disorder = 0;           // chance an item is stamped before the items ahead of it
  std::size_t quotes_first = 0;  // quotes in the list before the series is first merged
  std::size_t trades_first = 0;  // trades of the snapshot before the series is first merged
  int quotes_stop_at = -1;       // the step at which the quote stream stops and starts again
  int snapshot_at = -1;          // the step at which a trades snapshot replaces the list
  double finer_quotes = 0.05;    // chance a quote is written with a decimal more
  std::size_t finer_first = 0;   // quotes written with a decimal more at the start
  int early_trades = 0;          // steps in which trades are stamped before the first quote
};

class Tape {
 public:
  Tape(const StreamShape& shape, std::uint32_t seed) : shape_(shape), random_(seed) {}

  void quote(fixture::Market& m) {
    if (!chance(shape_.unchanged_quote)) {
      bid_ += static_cast<double>(pick(-3, 3)) / 100;
      width_ = static_cast<double>(pick(1, 3)) / 100;
    }
    const bool finer = quotes_++ < shape_.finer_first || chance(shape_.finer_quotes);
    m.add_spread(kMarket, bid_, bid_ + width_, stamp(), finer ? 3 : 2);
  }
  // `early`: stamped before the first quote.
  void trades(fixture::Market& m, bool early) {
    std::vector<data::Trade> batch;
    for (int n = pick(1, 4); n > 0; --n) {
      if (!chance(0.4)) price_ = bid_ + static_cast<double>(pick(-2, 5)) / 100;
      const double at = early ? kFirstSecond - static_cast<double>(pick(1, 100)) : stamp();
      batch.push_back(fixture::trade(price_, 2, static_cast<double>(pick(1, 9)), 0, at));
    }
    m.data.update({kMarket, data::MarketUpdate::NewTrades{std::move(batch)}});
  }
  // A snapshot of `count` trades, the newest `recent` of them after the quotes so far.
  void snapshot(fixture::Market& m, std::size_t count, std::size_t recent) {
    std::vector<data::Trade> list;
    const double start = seconds_ - static_cast<double>(count - recent);
    for (std::size_t i = 0; i < count; ++i) {
      price_ = bid_ + static_cast<double>(pick(-2, 5)) / 100;
      list.push_back(fixture::trade(price_, 2, 1, 0, start + static_cast<double>(i)));
    }
    seconds_ = start + static_cast<double>(count);
    m.set_trades(kMarket, std::move(list));
  }

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  double stamp() {
    seconds_ += 0.25;
    return chance(shape_.disorder) ? seconds_ - static_cast<double>(pick(1, 12)) : seconds_;
  }

  static constexpr MarketId kMarket{9};
  static constexpr double kFirstSecond = 1000;
  StreamShape shape_;
  std::mt19937 random_;
  std::size_t quotes_ = 0;
  double seconds_ = kFirstSecond;
  double bid_ = 100;
  double width_ = 0.01;
  double price_ = 100;
};

// `caught_up` holds the points of `afresh`, its ticks numbered on from `first`.
template <class T>
void expect_same_points(const TickList<T>& caught_up, std::uint64_t first,
                        const TickList<T>& afresh, const char* list) {
  SCOPED_TRACE(list);
  ASSERT_EQ(caught_up.size(), afresh.size());
  for (std::size_t i = 0; i < afresh.size(); ++i) {
    T point = caught_up[i];
    point.index -= first;
    ASSERT_EQ(point, afresh[i]) << "point " << i;
  }
}

void expect_same_series(const TickSeries& caught_up, const TickSeries& afresh) {
  EXPECT_EQ(caught_up.tick_count(), afresh.tick_count());
  EXPECT_EQ(caught_up.spread_precision, afresh.spread_precision);
  const std::uint64_t first = caught_up.first_tick;
  expect_same_points(caught_up.trades, first, afresh.trades, "trades");
  expect_same_points(caught_up.trade_amounts, first, afresh.trade_amounts, "trade amounts");
  expect_same_points(caught_up.bid_line, first, afresh.bid_line, "bid line");
  expect_same_points(caught_up.ask_line, first, afresh.ask_line, "ask line");
  expect_same_points(caught_up.spread_amount, first, afresh.spread_amount, "spread amounts");
  expect_same_points(caught_up.spread_bps, first, afresh.spread_bps, "spread in basis points");
}

// Whatever the stream does to the lists (trims at their fronts, a stopped quote stream, a
// snapshot replacing the trades, items stamped out of order), a series caught up after every
// step is the series merged afresh from the lists, and one that says nothing changed did not.
TEST(TickSeries, CatchingUpEqualsMergingAfresh) {
  const StreamShape shapes[] = {
      {.name = "quotes and trades in order"},
      {.name = "markers hidden", .markers = false},
      {.name = "items out of order", .disorder = 0.2},
      {.name = "markers hidden, out of order", .markers = false, .disorder = 0.2},
      {.name = "quotes that rarely change", .unchanged_quote = 0.95, .trading = 0.1},
      {.name = "no trades for long", .trading = 0.02},
      {.name = "quotes past the trim limit", .quotes_first = data::MarketData::kSpreadLimit - 40},
      {.name = "quotes past the limit, out of order",
       .disorder = 0.2,
       .quotes_first = data::MarketData::kSpreadLimit - 40},
      {.name = "unchanged quotes past the limit",
       .unchanged_quote = 0.97,
       .quotes_first = data::MarketData::kSpreadLimit - 40},
      {.name = "trades past the trim limit",
       .trading = 0.9,
       .trades_first = data::MarketData::kTradeLimit - 60},
      {.name = "trades past the limit after the quotes",
       .trading = 0.9,
       .quotes_first = 30,
       .trades_first = data::MarketData::kTradeLimit - 60},
      {.name = "the quote stream stops and starts again", .quotes_stop_at = 50},
      {.name = "a snapshot replaces the trades", .snapshot_at = 60},
      {.name = "trades from before the first quote keep coming",
       .trading = 0.8,
       .early_trades = 20},
      {.name = "the finer quotes trimmed away",
       .quotes_first = data::MarketData::kSpreadLimit - 40,
       .finer_quotes = 0,
       .finer_first = 60},
  };
  constexpr MarketId kMarket{9};
  constexpr int kSteps = 160;
  for (const StreamShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    fixture::Market m;
    Tape tape(shape, 17);
    tape.snapshot(m, std::max<std::size_t>(shape.trades_first, 5), shape.quotes_first > 0 ? 0 : 5);
    for (std::size_t i = 0; i < shape.quotes_first; ++i) tape.quote(m);
    TickSeries caught_up, before, afresh;
    bool merged = false;
    for (int step = 0; step < kSteps; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      if (step == shape.quotes_stop_at) m.data.end_spread(kMarket);
      if (step == shape.snapshot_at) tape.snapshot(m, 50, 10);
      tape.quote(m);
      if (tape.chance(shape.trading)) tape.trades(m, step < shape.early_trades);
      const auto* spreads = m.data.spread(kMarket);
      const auto* trades = m.data.trades(kMarket).loaded();
      ASSERT_TRUE(spreads && trades);
      const bool changed =
          catch_up_tick_series({*trades, m.data.trades_mark(kMarket)},
                               {*spreads, m.data.spread_mark(kMarket)}, shape.markers, caught_up);
      build_tick_series(*trades, *spreads, shape.markers, afresh);
      ASSERT_NO_FATAL_FAILURE(expect_same_series(caught_up, afresh));
      if (merged && !changed) {
        ASSERT_NO_FATAL_FAILURE(expect_same_series(before, afresh));
      }
      std::swap(before, afresh);
      merged = true;
    }
  }
}

}  // namespace
}  // namespace visualization
