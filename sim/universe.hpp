// The whole synthetic market universe: exchanges, markets, their relevance ranking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/market.hpp"

namespace sim {

// What the market at one place of a universe trades and where.
struct Listing {
  std::string_view exchange_slug;
  std::string_view exchange;  // its name
  std::string_view base, quote;
  std::string slug;
  double price = 0;  // a starting price in the quote asset, before the seed's jitter
};

// The first `count` listings (1 to Universe::kMaxMarkets): no two read alike in the client's
// market search, where a market shows as its exchange, its pair and its contract's period words.
std::vector<Listing> listings(std::size_t count);

class Universe {
 public:
  // Deterministic from the seed and the count (the prices' later walk also follows the seed). The
  // well-known markets come first; a universe of fewer than 19 holds only the first of them. From
  // one market to kMaxMarkets, no two of which share a label (exchange, pair and contract).
  static constexpr std::size_t kMaxMarkets = 1000;
  Universe(std::uint64_t seed, std::int64_t now_ns, std::size_t market_count = 52);

  std::vector<Market>& markets() { return markets_; }
  const std::vector<Market>& markets() const { return markets_; }
  Market* find(std::uint64_t id);
  // Most relevant first; names a few ids twice and one that has no market.
  const std::vector<std::uint64_t>& ranking() const { return ranking_; }

 private:
  std::vector<Market> markets_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  std::vector<std::uint64_t> ranking_;
};

}  // namespace sim
