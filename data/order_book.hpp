#pragma once
// Order books as the client keeps them, the stream's book deltas, and the top of book.
#include <cstdint>
#include <variant>

#include "data/market_id.hpp"
#include "data/order_book_side.hpp"
#include "data/request_error.hpp"
#include "data/timestamp.hpp"

namespace data {

enum class Side : std::uint8_t { Bid, Ask, Both };

struct BookDelta {
  MarketId market;
  SideDelta asks;
  SideDelta bids;
  std::int64_t seq_num = 0;
  friend bool operator==(const BookDelta&, const BookDelta&) = default;
};

struct OrderBook {
  MarketId market;
  BookSide asks;  // lowest price first
  BookSide bids;  // highest price first
  std::int64_t seq_num = 0;

  // Removals first, then sets, per side (binary search by price value; a new level goes to its
  // sorted place, an existing one keeps its price text and takes the new amount); then asks below
  // the best bid are dropped; the book takes the delta's sequence number.
  void apply_delta(const BookDelta& delta);

  friend bool operator==(const OrderBook&, const OrderBook&) = default;
};

// The best bid and ask at one moment.
struct Spread {
  MarketId market;
  Order bid;
  Order ask;
  Timestamp time;
  friend bool operator==(const Spread&, const Spread&) = default;
};

// The error of the top-of-book request.
struct OrderBookError {
  struct MissingSide {
    Side side;
  };
  struct RequestFailed {
    RequestError error;
  };
  std::variant<MissingSide, RequestFailed> value;
};

// Debug forms: Bid, MissingSide(Both), RequestFailed(Timeout).
void debug(DebugWriter&, Side);
void debug(DebugWriter&, const OrderBookError&);

}  // namespace data
