#pragma once
// A market's 24-hour summary.
#include "data/float.hpp"

namespace data {

struct Change {
  Float percentage;  // fraction of one: 0.0123 is a rise of 1.23 %
  Float absolute;    // in price units: last minus the price 24 hours earlier
  friend bool operator==(const Change&, const Change&) = default;
};

struct ResponsePrice {
  Float last;
  Float low;
  Float high;
  Change change;
  friend bool operator==(const ResponsePrice&, const ResponsePrice&) = default;
};

struct ResponseResult {
  ResponsePrice price;
  double volumeBase = 0.0;
  double volumeQuote = 0.0;
  friend bool operator==(const ResponseResult&, const ResponseResult&) = default;
};

}  // namespace data
