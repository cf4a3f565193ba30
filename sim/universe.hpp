// The whole synthetic market universe: exchanges, markets, their relevance ranking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "sim/market.hpp"

namespace sim {

class Universe {
 public:
  // Deterministic from the seed and the count (the prices' later walk also follows the seed). The
  // well-known markets come first; a universe of fewer than 19 holds only the first of them. At
  // least one market.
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
