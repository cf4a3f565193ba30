#pragma once
// One trade, from the REST list or the stream.
#include <optional>

#include "data/float.hpp"
#include "data/order_book.hpp"
#include "data/timestamp.hpp"

namespace data {

struct Trade {
  Float price;
  Float amount;
  Timestamp time;
  std::optional<Side> side;  // Bid for a buy, Ask for a sell, none when the source gives neither
  friend bool operator==(const Trade&, const Trade&) = default;
};

}  // namespace data
