#pragma once
// Stream traffic for one deep book as markets produce it: a first book of 1,000 levels a side on a
// 0.01 tick grid with gaps, then deltas of a few changes each. Most changes land within 20 levels
// of the top, a few far away; amounts change, levels enter and leave (the sides keep about their
// size); now and then a price is NaN or a bid crosses the best ask.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "data/order_book.hpp"
#include "tests/support/order_book_reference.hpp"

namespace reference {

class BookTraffic {
 public:
  explicit BookTraffic(std::uint64_t seed, std::size_t depth = 1000) : rng_(seed), depth_(depth) {
    // Every other tick or so holds a level, so new levels find gaps to enter.
    std::int64_t ask = 10'005, bid = 9'995;
    for (std::size_t i = 0; i < depth_; ++i) {
      book_.asks.push_back({price(ask), amount()});
      book_.bids.push_back({price(bid), amount()});
      ask += 1 + static_cast<std::int64_t>(rng_() % 3);
      bid -= 1 + static_cast<std::int64_t>(rng_() % 3);
    }
    first_ = book_;
  }

  // The book before the first delta.
  const Book& first_book() const { return first_; }
  // The book after the last delta.
  const Book& book() const { return book_; }

  // The next delta: 1 to 8 changes over both sides; adds their number to `changes`.
  data::BookDelta next(std::size_t& changes) {
    data::BookDelta delta{data::MarketId{1}, {}, {}, ++seq_};
    const std::size_t n = 1 + rng_() % 8;
    for (std::size_t i = 0; i < n; ++i) {
      if (rng_() % 2) {
        change(delta.asks, book_.asks, +1);
      } else {
        change(delta.bids, book_.bids, -1);
      }
    }
    changes += n;
    book_.apply_delta(delta);
    return delta;
  }

 private:
  static data::Float price(std::int64_t tick) { return {static_cast<double>(tick) / 100.0, 2}; }
  data::Float amount() { return {static_cast<double>(1 + rng_() % 100'000) / 1000.0, 3}; }
  static std::int64_t tick(const data::Order& level) {
    return std::isfinite(level.price.value) ? std::llround(level.price.value * 100.0) : 0;
  }

  // How far from the top a change lands: 19 in 20 within the top 20 levels, most at the very top.
  std::size_t distance(std::size_t size) {
    if (rng_() % 20 == 0) return rng_() % size;
    std::geometric_distribution<std::size_t> near(0.2);
    return std::min<std::size_t>(near(rng_) % 20, size - 1);
  }

  // One change to a side whose prices run in direction `away` (+1 asks, -1 bids) from the top.
  void change(data::SideDelta& out, const std::vector<data::Order>& side, std::int64_t away) {
    const std::uint64_t roll = rng_() % 10'000;
    const data::Float nan{std::numeric_limits<double>::quiet_NaN(), 0};
    if (roll == 0) {  // a NaN price, to set or to remove
      if (rng_() % 2) {
        out.set.push_back({nan, amount()});
      } else {
        out.remove.push_back(nan);
      }
      return;
    }
    if (roll == 1 && away < 0 && !book_.asks.empty()) {  // a bid at the best ask and above
      out.set.push_back({price(tick(book_.asks.front()) + 1), amount()});
      return;
    }
    const std::vector<data::Order>& other = away > 0 ? book_.bids : book_.asks;
    // The top of the other side, or a tick just past an empty one: new tops stay inside the spread.
    const std::int64_t limit = other.empty() ? 10'000 - 20 * away : tick(other.front());
    if (side.empty()) {
      out.set.push_back({price(limit + away), amount()});
      return;
    }
    const std::size_t at = distance(side.size());
    // Entries and exits keep the side near its depth; half of all changes only touch an amount.
    const std::uint64_t kind = rng_() % 4;
    const bool enter = kind == 0 ? side.size() <= depth_ + 10 : side.size() + 10 < depth_;
    const bool leave = kind == 1 ? side.size() + 10 >= depth_ : side.size() > depth_ + 10;
    if (enter) {
      // Into the gap between level `at` and the one above it, if there is one.
      const std::int64_t below = tick(side[at]);
      const std::int64_t above = at > 0 ? tick(side[at - 1]) : limit;
      const std::int64_t gap = (below - above) * away - 1;
      if (gap > 0) {
        const auto step = 1 + static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(gap));
        out.set.push_back({price(above + away * step), amount()});
        return;
      }
    } else if (leave) {
      out.remove.push_back(side[at].price);
      return;
    }
    out.set.push_back({side[at].price, amount()});
  }

  Book first_;
  Book book_;
  std::mt19937_64 rng_;
  std::size_t depth_;
  std::int64_t seq_ = 0;
};

}  // namespace reference
