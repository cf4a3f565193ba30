/*
 * Drives simulated markets through made-up time and checks what they hold afterwards. A universe
 * is built from a seed and a start time, and no test reads a clock, so a run can be repeated
 * exactly. The universe tests look at the JSON, ids, exchanges and labels of whole market lists.
 * The market tests pick one market by index, call step with rising times and compare book, trades,
 * candles, summary and liquidity with one another. Each market is a reference into its universe,
 * which has to outlive it.
 */
#include "sim/market.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string_view>

#include "sim/rest_api.hpp"
#include "sim/universe.hpp"

namespace {

constexpr std::int64_t kStart = 1'700'000'000'000'000'000;  // ns
// 100 ms in nanoseconds, the unit step takes: 600 steps make one simulated minute and 900 make 90
// seconds.
constexpr std::int64_t kTick = 100'000'000;

TEST(Universe, IsDeterministicFromTheSeed) {
  sim::Universe a(7, kStart), b(7, kStart), c(8, kStart);
  EXPECT_EQ(sim::markets_json(a), sim::markets_json(b));
  EXPECT_EQ(sim::order_book_json(a.markets()[0], 300), sim::order_book_json(b.markets()[0], 300));
  // A third universe with another seed shows that the seed really reaches the order book; without
  // it, a book that ignored the seed would pass the two checks above.
  EXPECT_NE(sim::order_book_json(a.markets()[0], 300), sim::order_book_json(c.markets()[0], 300));
}

TEST(Universe, HoldsTheStartingDashboardMarketsOnFiveExchanges) {
  sim::Universe universe(1, kStart);
  for (std::uint64_t id : {87, 579, 247, 65, 588, 96, 4961, 68, 95, 5, 11356, 61194, 52519, 133,
                           1128, 137, 61771, 33359, 25})
    EXPECT_NE(universe.find(id), nullptr) << id;
  std::set<std::string> exchanges;
  for (const auto& market : universe.markets()) exchanges.insert(market.info().exchange);
  EXPECT_EQ(exchanges.size(), 5u);
  EXPECT_GE(universe.markets().size(), 50u);
}

// What the market search shows for a market: its exchange and its instrument without the words
// "inverse" and "quanto", which the client leaves out of labels.
std::string label_of(std::string_view slug) {
  std::string label;
  std::size_t start = 0;
  while (start <= slug.size()) {
    // After the last '-' find returns npos, which min turns into the slug's length. The final word
    // therefore ends there, start becomes size + 1 and the loop stops. "a-inverse-b" gives "a-b-";
    // the trailing dash does no harm, since every label gets one.
    const std::size_t end = std::min(slug.find('-', start), slug.size());
    const std::string_view word = slug.substr(start, end - start);
    if (word != "inverse" && word != "quanto") label.append(word).push_back('-');
    start = end + 1;
  }
  return label;
}

// Checks that no two of `slugs` read alike; those without ':' are not listed by the client.
void expect_distinct_labels(const std::vector<std::string>& slugs) {
  std::map<std::string, std::string> seen;  // label -> slug
  for (const std::string& slug : slugs) {
    if (slug.find(':') == std::string::npos) continue;
    // emplace keeps the entry already stored under a label, so on a clash it->second is the
    // earlier slug and the message names both.
    auto [it, fresh] = seen.emplace(label_of(slug), slug);
    EXPECT_TRUE(fresh) << slug << " reads as " << it->second;
  }
}

TEST(Universe, NoTwoMarketsShareALabel) {
  const sim::Universe universe(1, kStart);
  std::vector<std::string> slugs;
  for (const auto& market : universe.markets()) slugs.push_back(market.info().slug);
  expect_distinct_labels(slugs);
  // The larger universes the command line allows, as listed.
  for (std::size_t count : {100u, 1000u}) {
    SCOPED_TRACE(count);
    slugs.clear();
    for (const auto& listing : sim::listings(count)) slugs.push_back(listing.slug);
    ASSERT_EQ(slugs.size(), count);
    expect_distinct_labels(slugs);
  }
}

TEST(Market, BookStaysOrderedUncrossedAndDeepWhileSeqNumbersRise) {
  sim::Universe universe(3, kStart);
  sim::Market& market = universe.markets()[0];
  std::int64_t seq = market.seq_num();
  std::size_t trades = 0;
  for (int i = 1; i <= 600; ++i) {
    const auto result = market.step(kStart + i * kTick);
    trades += result.trades.size();
    // The number must rise by exactly one for each delta that is not empty. seq is refreshed only
    // here, so a number used up by a step with an empty delta shows as a gap at the next change.
    if (!result.delta.empty()) {
      EXPECT_EQ(market.seq_num(), seq + 1);
      seq = market.seq_num();
    }
    ASSERT_LT(market.bids().begin()->first, market.asks().begin()->first);
    ASSERT_EQ(market.bids().size(), sim::Market::kBookDepth);
    ASSERT_EQ(market.asks().size(), sim::Market::kBookDepth);
    // The delta describes the book after the step: a bid level it sets must already be there with
    // that amount, and an ask price it removes must be gone.
    for (const auto& level : result.delta.bid_set)
      ASSERT_EQ(market.bids().at(level.price), level.amount);
    for (auto price : result.delta.ask_remove) ASSERT_FALSE(market.asks().contains(price));
  }
  EXPECT_GT(trades, 50u);  // about three a second over a minute
}

TEST(Market, CandlesOfEveryIntervalAreAlignedAndFollowTheTrades) {
  sim::Universe universe(3, kStart);
  sim::Market& market = universe.markets()[1];
  for (int i = 1; i <= 900; ++i) market.step(kStart + i * kTick);
  ASSERT_FALSE(market.trades().empty());
  const auto& last_trade = market.trades().back();
  for (std::size_t i = 0; i < sim::kIntervals.size(); ++i) {
    const auto& candles = market.candles(i);
    const auto length = sim::kIntervals[i].seconds;
    for (std::size_t k = 0; k < candles.size(); ++k) {
      ASSERT_EQ(candles[k].close_time - candles[k].open_time, length) << i;
      // Rounding an aligned open time down to its interval leaves it unchanged, so equality here
      // proves the alignment.
      ASSERT_EQ(candles[k].open_time, sim::interval_open(candles[k].open_time, length)) << i;
      ASSERT_LE(candles[k].low, std::min(candles[k].open, candles[k].close));
      ASSERT_GE(candles[k].high, std::max(candles[k].open, candles[k].close));
      // The first candle has no predecessor; each later one must open where the one before closed,
      // so there are no gaps or overlaps.
      if (k) {
        ASSERT_EQ(candles[k].open_time, candles[k - 1].close_time) << i;
      }
    }
    EXPECT_EQ(candles.back().close, last_trade.price) << sim::kIntervals[i].key;
  }
  // Weeks open on Mondays: 1970-01-05 + n weeks.
  EXPECT_EQ((market.candles(12).back().open_time - 4 * 86400) % 604800, 0);
}

TEST(Market, SummaryAndLiquidityAgreeWithTheBook) {
  sim::Universe universe(5, kStart);
  sim::Market& market = universe.markets()[2];
  for (int i = 1; i <= 100; ++i) market.step(kStart + i * kTick);
  const auto summary = market.summary();
  EXPECT_LE(summary.low, summary.last);
  EXPECT_GE(summary.high, summary.last);
  EXPECT_GT(summary.volume_base, 0);
  const auto liquidity = market.liquidity();
  // Each depth takes in the levels of the one before it, so the totals may stay equal but never
  // shrink. The loop starts at 1 because depth 0 has nothing to be compared with.
  for (std::size_t d = 1; d < sim::kLiquidityDepthsBp.size(); ++d) {
    EXPECT_GE(liquidity.bid[d].base, liquidity.bid[d - 1].base);
    EXPECT_GE(liquidity.ask[d].quote, liquidity.ask[d - 1].quote);
  }
  EXPECT_GT(liquidity.bid[3].base, 0);
}

// The liquidity is kept up to date as the book changes; it must equal a walk over the book, both
// tick by tick (small moves of the mid price) and after long pauses (large ones).
TEST(Market, LiquidityFollowsTheBookAsItMoves) {
  sim::Universe universe(9, kStart);
  for (std::size_t index : {0u, 7u, 31u}) {
    SCOPED_TRACE(index);
    sim::Market& market = universe.markets()[index];
    // Recomputes both sides from the whole book, independently of the running totals. A failed
    // assertion leaves only this lambda, so the loop below keeps stepping.
    auto check = [&] {
      const double mid =
          static_cast<double>(market.bids().begin()->first + market.asks().begin()->first) / 2.0;
      const auto liquidity = market.liquidity();
      for (std::size_t d = 0; d < sim::kLiquidityDepthsBp.size(); ++d) {
        // Depths are in basis points of the mid price: with a mid of 20,000, a depth of 50 would
        // reach 100 either way, counting bids from 19,900 up and asks up to 20,100.
        const double distance = mid * sim::kLiquidityDepthsBp[d] / 10'000.0;
        double bid = 0, ask_quote = 0;
        for (const auto& [price, amount] : market.bids())
          if (static_cast<double>(price) >= mid - distance) bid += static_cast<double>(amount);
        for (const auto& [price, amount] : market.asks())
          if (static_cast<double>(price) <= mid + distance)
            ask_quote += static_cast<double>(amount) * static_cast<double>(price);
        bid /= market.amount_scale();
        // The quote sum multiplies two scaled integers, amount and price, so both scales have to
        // be divided out; the bid sum above carries only the amount's.
        ask_quote /= market.amount_scale() * market.price_scale();
        // The tolerance is relative, allowing for rounding in the sums. Where no level lies within
        // the depth it becomes zero, and the liquidity must then be exactly zero.
        ASSERT_NEAR(liquidity.bid[d].base, bid, 1e-9 * bid) << d;
        ASSERT_NEAR(liquidity.ask[d].quote, ask_quote, 1e-9 * ask_quote) << d;
      }
    };
    std::int64_t now = kStart;
    for (int i = 1; i <= 400; ++i) {
      // Every 50th step jumps an hour and the others move 10 ms, so 400 steps mix 8 long pauses
      // with 392 short ones.
      now += i % 50 == 0 ? 3600 * 1'000'000'000LL : kTick / 10;
      market.step(now);
      check();
    }
  }
}

}  // namespace
