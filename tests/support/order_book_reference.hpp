#pragma once
// The order book's delta rules in their plainest form, on sorted vectors: each price found by a
// binary search over the whole side (a comparison with NaN counts as equal), levels inserted and
// erased in place. The tests and the fuzz target compare the store's book with it after every
// delta, and the benchmark measures against it.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "data/order_book.hpp"

namespace reference {

struct Book {
  std::vector<data::Order> asks;  // lowest price first
  std::vector<data::Order> bids;  // highest price first
  std::int64_t seq_num = 0;

  void apply_delta(const data::BookDelta& delta) {
    apply_side(asks, delta.asks, [](double a, double b) { return a < b; });
    apply_side(bids, delta.bids, [](double a, double b) { return a > b; });
    if (!bids.empty()) {
      double best_bid = bids.front().price.value;
      auto first_kept = std::find_if(asks.begin(), asks.end(), [&](const data::Order& ask) {
        return !(ask.price.value < best_bid);
      });
      asks.erase(asks.begin(), first_kept);
    }
    seq_num = delta.seq_num;
  }

 private:
  template <class Before>
  static std::pair<std::size_t, bool> find_price(const std::vector<data::Order>& side, double price,
                                                 Before before) {
    std::size_t lo = 0, hi = side.size();
    while (lo < hi) {
      std::size_t mid = lo + (hi - lo) / 2;
      double level = side[mid].price.value;
      if (before(level, price)) {
        lo = mid + 1;
      } else if (before(price, level)) {
        hi = mid;
      } else {
        return {mid, true};
      }
    }
    return {lo, false};
  }

  template <class Before>
  static void apply_side(std::vector<data::Order>& side, const data::SideDelta& delta,
                         Before before) {
    for (const data::Float& price : delta.remove) {
      auto [at, found] = find_price(side, price.value, before);
      if (found) side.erase(side.begin() + static_cast<std::ptrdiff_t>(at));
    }
    for (const data::Order& level : delta.set) {
      auto [at, found] = find_price(side, level.price.value, before);
      if (found) {
        side[at].amount = level.amount;
      } else {
        side.insert(side.begin() + static_cast<std::ptrdiff_t>(at), level);
      }
    }
  }
};

// Reads bytes as a script of book changes (a first book, possibly out of order, then deltas,
// snapshots and appended levels, on a small price grid with NaN, zeros of both signs and
// infinities) and runs it on a store book and on the reference side by side. Returns the first
// step after which they differ, if any.
// Level for level the same bits, so that NaN prices compare and -0 differs from 0.
inline bool same(std::span<const data::Order> a, std::span<const data::Order> b) {
  auto bits = [](const data::Float& f) {
    return std::pair(std::bit_cast<std::uint64_t>(f.value), f.precision);
  };
  return std::ranges::equal(a, b, [&](const data::Order& x, const data::Order& y) {
    return bits(x.price) == bits(y.price) && bits(x.amount) == bits(y.amount);
  });
}

class ChangeScript {
 public:
  explicit ChangeScript(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::size_t> first_difference() {
    snapshot();
    for (std::size_t step = 1; next_ < bytes_.size(); ++step) {
      const std::uint8_t op = byte();
      if (op < 8) {
        snapshot();
      } else if (op < 16) {
        data::Order level{price(), amount()};
        (op & 1 ? book_.asks : book_.bids).push_back(level);
        (op & 1 ? model_.asks : model_.bids).push_back(level);
      } else {
        data::BookDelta delta{data::MarketId{1}, side_delta(model_.asks), side_delta(model_.bids),
                              static_cast<std::int64_t>(byte())};
        model_.apply_delta(delta);
        book_.apply_delta(std::move(delta));
      }
      if (!same(book_.asks, model_.asks) || !same(book_.bids, model_.bids) ||
          book_.seq_num != model_.seq_num)
        return step;
    }
    return std::nullopt;
  }

 private:
  std::uint8_t byte() { return next_ < bytes_.size() ? bytes_[next_++] : 0; }

  // A grid of 0.25 steps around 100 that both sides share, so books cross and prices repeat; the
  // top bytes give the values that compare oddly.
  data::Float price() {
    const std::uint8_t b = byte();
    const std::uint8_t precision = static_cast<std::uint8_t>(b % 3 + 2);
    switch (b) {
      case 251:
        return {0.0, 0};
      case 252:
        return {-0.0, 1};
      case 253:
        return {std::numeric_limits<double>::infinity(), 0};
      case 254:
        return {-std::numeric_limits<double>::infinity(), 0};
      case 255:
        return {std::numeric_limits<double>::quiet_NaN(), 0};
      default:
        return {100 + (b % 125 - 62) * 0.25, precision};
    }
  }
  data::Float amount() { return {byte() * 0.5, static_cast<std::uint8_t>(byte() % 9)}; }

  // A price of the side (most often near its top), or one from the grid.
  data::Float price_for(const std::vector<data::Order>& side) {
    const std::uint8_t b = byte();
    if (b < 128 && !side.empty()) {
      data::Float p = side[std::min<std::size_t>(b % 32, side.size() - 1)].price;
      if (b & 1) p.precision = static_cast<std::uint8_t>((p.precision + 1) % 9);
      return p;
    }
    return price();
  }

  data::SideDelta side_delta(const std::vector<data::Order>& side) {
    data::SideDelta delta;
    const std::uint8_t counts = byte();
    for (int i = 0; i < counts % 4; ++i) delta.remove.push_back(price_for(side));
    for (int i = 0; i < counts / 4 % 5; ++i) delta.set.push_back({price_for(side), amount()});
    return delta;
  }

  // A first book or a snapshot: usually in the book's order, one level a price; sometimes as sent.
  void snapshot() {
    const std::uint8_t shape = byte();
    std::vector<data::Order> asks, bids;
    for (int i = 0, n = byte() % 48; i < n; ++i) asks.push_back({price(), amount()});
    for (int i = 0, n = byte() % 48; i < n; ++i) bids.push_back({price(), amount()});
    if (shape % 4 != 0) {
      tidy(asks, [](double a, double b) { return a < b; });
      tidy(bids, [](double a, double b) { return a > b; });
    }
    model_ = Book{asks, bids, 0};
    book_ = data::OrderBook{data::MarketId{1}, std::move(asks), std::move(bids), 0};
  }

  template <class Before>
  static void tidy(std::vector<data::Order>& side, Before before) {
    std::erase_if(side, [](const data::Order& o) { return o.price.value != o.price.value; });
    std::stable_sort(side.begin(), side.end(), [&](const data::Order& a, const data::Order& b) {
      return before(a.price.value, b.price.value);
    });
    auto same = [](const data::Order& a, const data::Order& b) {
      return a.price.value == b.price.value;
    };
    side.erase(std::unique(side.begin(), side.end(), same), side.end());
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;
  data::OrderBook book_;
  Book model_;
};

}  // namespace reference
