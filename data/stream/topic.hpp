#pragma once
// What a pane wants from the stream: one kind of market data of one market.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>

#include "data/market_id.hpp"

namespace stream {

using data::MarketId;

enum class Topic : std::uint8_t { Trades, Candles, OrderBook, Spread, Summary, Liquidity };

struct TopicPair {
  Topic topic;
  MarketId market;
  bool operator==(const TopicPair&) const = default;
};

struct TopicPairHash {
  std::size_t operator()(const TopicPair& pair) const {
    return std::hash<MarketId>{}(pair.market) * 8 + static_cast<std::size_t>(pair.topic);
  }
};

using TopicSet = std::unordered_set<TopicPair, TopicPairHash>;

}  // namespace stream
