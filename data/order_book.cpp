#include "data/order_book.hpp"

#include <algorithm>
#include <cstddef>

namespace data {
namespace {

// Binary search for `price` in a side sorted by `before` (ascending for asks, descending for
// bids). Returns the index of a level with that price, or where one would keep the side sorted.
// A comparison with NaN on either side counts as equal, so NaN prices never move the search.
template <class Before>
std::pair<std::size_t, bool> find_price(const std::vector<Order>& side, double price, Before before) {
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
void apply_side(std::vector<Order>& side, SideDelta& delta, Before before) {
  for (const Float& price : delta.remove) {
    auto [at, found] = find_price(side, price.value, before);
    if (found) side.erase(side.begin() + static_cast<std::ptrdiff_t>(at));
  }
  for (Order& level : delta.set) {
    auto [at, found] = find_price(side, level.price.value, before);
    if (found) {
      side[at].amount = level.amount;  // the stored price keeps the precision it had
    } else {
      side.insert(side.begin() + static_cast<std::ptrdiff_t>(at), level);
    }
  }
}

}  // namespace

void OrderBook::apply_delta(BookDelta delta) {
  apply_side(asks, delta.asks, [](double a, double b) { return a < b; });
  apply_side(bids, delta.bids, [](double a, double b) { return a > b; });
  // A crossed book: asks below the best bid are stale; an ask equal to the best bid stays.
  if (!bids.empty()) {
    double best_bid = bids.front().price.value;
    auto first_kept = std::find_if(asks.begin(), asks.end(),
                                   [&](const Order& ask) { return !(ask.price.value < best_bid); });
    asks.erase(asks.begin(), first_kept);
  }
  seq_num = delta.seq_num;
}

}  // namespace data

#include "data/debug.hpp"

namespace data {

void debug(DebugWriter& w, Side side) {
  w.raw(side == Side::Bid ? "Bid" : side == Side::Ask ? "Ask" : "Both");
}

void debug(DebugWriter& w, const OrderBookError& error) {
  if (auto* missing = std::get_if<OrderBookError::MissingSide>(&error.value)) {
    w.tuple("MissingSide").field(missing->side).finish();
  } else {
    w.tuple("RequestFailed").field(std::get<OrderBookError::RequestFailed>(error.value).error).finish();
  }
}

}  // namespace data
