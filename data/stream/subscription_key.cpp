/*
 * Turns the topics that panes want into the server's feed names and the protobuf messages that ask
 * for them. A topic set is expanded into a set of keys, two such sets are compared, and each key
 * left over becomes one Subscription holding its text. Nothing is stored between calls, so the
 * caller keeps the earlier key set to compare with.
 */
#include "data/stream/subscription_key.hpp"

#include <charconv>
#include <string_view>

namespace stream {
namespace {

std::string_view kind_text(SubscriptionKind kind) {
  switch (kind) {
    case SubscriptionKind::OrderBookSnapshots:
      return ":orderbook:snapshots";
    case SubscriptionKind::OrderBookDeltas:
      return ":orderbook:deltas";
    case SubscriptionKind::BookSpread:
      return ":book:spread";
    case SubscriptionKind::Summary:
      return ":summary";
    case SubscriptionKind::Trades:
      return ":trades";
    case SubscriptionKind::Ohlc:
      return ":ohlc";
    case SubscriptionKind::BookLiquidity:
      return ":book:liquidity";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new kind lacks its text.
  return "";
}

}  // namespace

std::string SubscriptionKey::text() const {
  // Twenty digits hold the largest unsigned 64-bit number, 18446744073709551615. to_chars writes
  // no terminator, hence the append by range.
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, market.value).ptr;
  std::string text = "markets:";
  text.append(digits, end);
  text.append(kind_text(kind));
  return text;
}

vantorra::wire::Subscription SubscriptionKey::to_subscription() const {
  vantorra::wire::Subscription subscription;
  subscription.mutable_stream_subscription()->set_resource(text());
  return subscription;
}

std::vector<SubscriptionKey> subscription_keys(Topic topic, MarketId market) {
  switch (topic) {
    case Topic::Trades:
      return {{SubscriptionKind::Trades, market}};
    case Topic::Candles:
      return {{SubscriptionKind::Ohlc, market}};
    case Topic::OrderBook:
      return {{SubscriptionKind::OrderBookSnapshots, market},
              {SubscriptionKind::OrderBookDeltas, market}};
    case Topic::Spread:
      return {{SubscriptionKind::BookSpread, market}};
    case Topic::Summary:
      return {{SubscriptionKind::Summary, market}};
    case Topic::Liquidity:
      return {{SubscriptionKind::BookLiquidity, market}};
  }
  return {};
}

KeySet key_set(const TopicSet& topics) {
  KeySet keys;
  for (const auto& pair : topics) {
    for (const auto& key : subscription_keys(pair.topic, pair.market)) keys.insert(key);
  }
  return keys;
}

std::vector<vantorra::wire::Subscription> subscriptions_missing_from(const KeySet& keys,
                                                                     const KeySet& other) {
  // With trades and summary of market 42 in `keys` and only its trades in `other`, the result is
  // "markets:42:summary". Swapping the arguments gives the other half of the difference.
  std::vector<vantorra::wire::Subscription> missing;
  for (const auto& key : keys) {
    if (!other.contains(key)) missing.push_back(key.to_subscription());
  }
  return missing;
}

std::vector<vantorra::wire::Subscription> subscriptions_of(const KeySet& keys) {
  return subscriptions_missing_from(keys, {});
}

}  // namespace stream
