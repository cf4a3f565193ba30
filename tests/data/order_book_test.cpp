/*
 * Applies deltas to an OrderBook and checks both sides afterwards. The small tests each fix one
 * rule: removal before setting, sorted insertion, trimming of crossed asks, and the treatment of
 * zero amounts and unknown prices. Two larger tests run random scripts and long traffic against a
 * reference book and compare after each step, so a mismatch is reported where it first appears. A
 * delta holds the changes for the asks, then those for the bids, each as prices to set followed by
 * prices to remove, and last the new sequence number.
 */
#include "data/order_book.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "data/loadable.hpp"
#include "data/market_update.hpp"
#include "tests/data/float_from_text.hpp"
#include "tests/support/book_traffic.hpp"
#include "tests/support/order_book_reference.hpp"

namespace data {
namespace {

// Nothing is sorted here, so callers give the prices in book order: rising for asks, falling for
// bids. Each amount is 1, which makes a changed amount easy to see.
std::vector<Order> levels(std::initializer_list<std::string_view> prices) {
  std::vector<Order> out;
  for (auto p : prices) out.push_back({f(p), f("1")});
  return out;
}

// Takes the bare values, so comparisons made through this helper ignore the precision of a price.
std::vector<double> prices(std::span<const Order> side) {
  std::vector<double> out;
  for (const auto& o : side) out.push_back(o.price.value);
  return out;
}

TEST(OrderBookDelta, RemovalsComeBeforeSets) {
  OrderBook book{MarketId{1}, levels({"100", "101", "102"}), {}, 1};
  // The same delta sets and removes 101. Were the set applied first, the removal would then delete
  // the level; instead it must survive with amount 3.
  BookDelta delta{MarketId{1}, {{{f("101"), f("3")}}, {f("101")}}, {}, 2};
  book.apply_delta(delta);
  EXPECT_EQ(prices(book.asks), (std::vector<double>{100, 101, 102}));
  EXPECT_EQ(book.asks[1].amount, f("3"));
  EXPECT_EQ(book.seq_num, 2);
}

TEST(OrderBookDelta, InsertsBetweenLevelsWithoutCrossing) {
  OrderBook book{MarketId{1}, levels({"100", "101", "102"}), {}, 1};
  // The bid side is empty, so no ask can be trimmed. The new level lands at index 2 among rising
  // asks, and below at index 1 among falling bids.
  book.apply_delta({MarketId{1}, {{{f("101.5"), f("1")}}, {}}, {}, 2});
  EXPECT_EQ(prices(book.asks), (std::vector<double>{100, 101, 101.5, 102}));
  OrderBook bids{MarketId{1}, {}, levels({"102", "101", "100"}), 1};
  bids.apply_delta({MarketId{1}, {}, {{{f("101.5"), f("1")}}, {}}, 2});
  EXPECT_EQ(prices(bids.bids), (std::vector<double>{102, 101.5, 101, 100}));
}

TEST(OrderBookDelta, ExistingPriceKeepsItsPrecision) {
  OrderBook book{MarketId{1}, levels({"100"}), {}, 1};
  // 100.0 finds the level stored as 100 because levels match by value. The amount is replaced, but
  // the stored price keeps its 0 decimals.
  book.apply_delta({MarketId{1}, {{{f("100.0"), f("7.25")}}, {}}, {}, 2});
  ASSERT_EQ(book.asks.size(), 1u);
  EXPECT_EQ(book.asks[0].price.precision, 0);
  EXPECT_EQ(book.asks[0].amount, f("7.25"));
}

TEST(OrderBookDelta, CrossedAsksAreTrimmed) {
  struct Case {
    std::vector<Order> bids;
    std::vector<double> asks_after;
  };
  // Asks strictly below the best bid are dropped: a bid of 101 removes 99 and 100, while a bid of
  // 100 leaves the ask at 100. Without bids nothing is trimmed.
  const Case cases[] = {
      {levels({"101", "98"}), {103}},
      {levels({"100", "98"}), {100, 103}},
      {{}, {99, 100, 103}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.asks_after));
    OrderBook book{MarketId{1}, levels({"99", "100", "103"}), c.bids, 9};
    // The delta changes no level, yet the crossed asks go, so trimming depends on the book as it
    // stands and not on what was changed.
    book.apply_delta({MarketId{1}, {}, {}, 5});
    EXPECT_EQ(prices(book.asks), c.asks_after);
    EXPECT_EQ(book.bids, c.bids);
    EXPECT_EQ(book.seq_num, 5);  // not compared with the stored number
  }
}

TEST(OrderBookDelta, ZeroAmountStaysAndUnknownRemovalIsIgnored) {
  OrderBook book{MarketId{1}, levels({"100", "101"}), {}, 1};
  // A level disappears through the removal list, not by being set to amount zero.
  book.apply_delta({MarketId{1}, {{{f("100"), f("0")}}, {f("555")}}, {}, 2});
  EXPECT_EQ(prices(book.asks), (std::vector<double>{100, 101}));
  EXPECT_EQ(book.asks[0].amount.value, 0.0);
}

// NaN prices, zeros of both signs, infinities, repeated prices and sides out of order: the book
// must end every step exactly as the plain binary search over sorted vectors leaves it.
TEST(OrderBookDelta, MatchesThePlainSearchOnRandomScripts) {
  // The seed is fixed, so a failing script number leads to the same bytes on the next run.
  std::mt19937_64 rng(20);
  for (int script = 0; script < 3000; ++script) {
    std::vector<std::uint8_t> bytes(1 + rng() % 1500);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    auto step = reference::ChangeScript(bytes).first_difference();
    ASSERT_FALSE(step) << "script " << script << " differs after step " << *step;
  }
}

// Deep books under long runs of traffic, as the stream sends it: the free room around the levels
// runs out at either end and is made again.
TEST(OrderBookDelta, MatchesThePlainSearchOnDeepBooks) {
  for (std::uint64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    reference::BookTraffic traffic(seed, 300 * seed);
    const reference::Book& first = traffic.first_book();
    OrderBook book{MarketId{1}, first.asks, first.bids, first.seq_num};
    std::size_t changes = 0;
    for (int i = 0; i < 20'000; ++i) {
      // next() also moves the reference book forward, so both books have taken the same delta when
      // they are compared below.
      book.apply_delta(traffic.next(changes));
      ASSERT_TRUE(reference::same(book.asks, traffic.book().asks) &&
                  reference::same(book.bids, traffic.book().bids))
          << "after delta " << i;
    }
  }
}

TEST(OrderBookDelta, SidesReadAsListsInBookOrder) {
  OrderBook book{MarketId{1}, levels({"100", "101"}), levels({"99", "98"}), 1};
  // The new ask at 99.5 stays above the new best bid at 99.25, so no trimming interferes with the
  // expected lists.
  book.apply_delta({MarketId{1}, {{{f("99.5"), f("1")}}, {}}, {{{f("99.25"), f("1")}}, {}}, 2});
  std::span<const Order> asks = book.asks;
  EXPECT_EQ(prices(asks), (std::vector<double>{99.5, 100, 101}));
  // The span must point into the book's own storage, with no copy made. It is therefore tied to
  // the book and should be read before the book changes or moves.
  EXPECT_EQ(asks.data(), &book.asks.front());
  EXPECT_EQ(book.bids, levels({"99.25", "99", "98"}));
  // A freshly built book must equal one that reached the same levels through deltas, so spare room
  // in the storage may not count.
  EXPECT_EQ(book, (OrderBook{MarketId{1}, levels({"99.5", "100", "101"}),
                             levels({"99.25", "99", "98"}), 2}));
  OrderBook kept = std::move(book);
  EXPECT_TRUE(book.asks.empty() && book.bids.empty());  // NOLINT: a moved-from book is empty
  EXPECT_EQ(kept.asks.size(), 3u);
}

}  // namespace
}  // namespace data
