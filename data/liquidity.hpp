#pragma once
// Order-book liquidity within 100 basis points, per side, in base and quote units.
namespace data {

struct Group {
  double within_100bp = 0.0;
  friend bool operator==(const Group&, const Group&) = default;
};

struct Pair {
  Group base;
  Group quote;
  friend bool operator==(const Pair&, const Pair&) = default;
};

struct Liquidity {
  Pair bid;
  Pair ask;
  friend bool operator==(const Liquidity&, const Liquidity&) = default;
};

}  // namespace data
