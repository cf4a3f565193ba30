#pragma once
// Stream keys: the server names each feed "markets:<id><kind text>". A pane's topic needs one or
// two keys; when the wanted set changes, only the difference is subscribed or dropped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/stream/topic.hpp"
#include "proto/stream.pb.h"

namespace stream {

enum class SubscriptionKind : std::uint8_t {
  OrderBookSnapshots,
  OrderBookDeltas,
  BookSpread,
  Summary,
  Trades,
  Ohlc,
  BookLiquidity,
};

struct SubscriptionKey {
  SubscriptionKind kind;
  MarketId market;

  bool operator==(const SubscriptionKey&) const = default;

  // "markets:" + the market id in decimal + the kind's text, e.g. "markets:42:trades".
  std::string text() const;
  // A Subscription naming this key and nothing else.
  vantorra::wire::Subscription to_subscription() const;
};

struct SubscriptionKeyHash {
  std::size_t operator()(const SubscriptionKey& key) const {
    return std::hash<MarketId>{}(key.market) * 8 + static_cast<std::size_t>(key.kind);
  }
};

using KeySet = std::unordered_set<SubscriptionKey, SubscriptionKeyHash>;

// The keys a topic needs for a market; the order book needs its snapshots, then its deltas.
std::vector<SubscriptionKey> subscription_keys(Topic topic, MarketId market);

// The union of the keys of every pair.
KeySet key_set(const TopicSet& topics);

// One Subscription for each of `keys` that `other` lacks, in the set's own iteration order.
std::vector<vantorra::wire::Subscription> subscriptions_missing_from(const KeySet& keys,
                                                                     const KeySet& other);

// One Subscription for each key, for the authentication message.
std::vector<vantorra::wire::Subscription> subscriptions_of(const KeySet& keys);

}  // namespace stream
