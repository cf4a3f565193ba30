#include "data/order_book.hpp"

#include <cstddef>

namespace data {

void OrderBook::apply_delta(const BookDelta& delta) {
  asks.apply(delta.asks, PriceOrder::Ascending);
  bids.apply(delta.bids, PriceOrder::Descending);
  // A crossed book: asks below the best bid are stale; an ask equal to the best bid stays.
  if (!bids.empty()) {
    const double best_bid = bids.front().price.value;
    std::size_t stale = 0;
    while (stale < asks.size() && asks[stale].price.value < best_bid) ++stale;
    asks.erase_front(stale);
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
    w.tuple("RequestFailed")
        .field(std::get<OrderBookError::RequestFailed>(error.value).error)
        .finish();
  }
}

}  // namespace data
