#pragma once
// Candles of one market, by interval.
#include <cstdint>
#include <map>
#include <vector>

#include "data/float.hpp"
#include "data/interval.hpp"
#include "data/market_id.hpp"

namespace data {

struct Candle {
  std::int64_t ot = 0;  // open time, Unix seconds
  std::int64_t ct = 0;  // close time, Unix seconds; identifies the candle within its list
  Float o, h, l, c;
  double v = 0.0;   // volume in base-asset units
  double qv = 0.0;  // volume in quote-asset units
  friend bool operator==(const Candle&, const Candle&) = default;
};

struct CandleSet {
  MarketId market;
  // Oldest first per interval; an interval the service did not deliver has no list.
  std::map<Interval, std::vector<Candle>> intervals;
  friend bool operator==(const CandleSet&, const CandleSet&) = default;
};

}  // namespace data
