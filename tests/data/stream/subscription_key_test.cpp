/*
 * Checks how topics chosen per market become the resource texts that are subscribed to on the
 * stream. A set of topics goes through key_set to a set of keys, and each key yields a text and a
 * wire subscription that carries it. Comparing two key sets gives the subscriptions to add or
 * drop. The tests compare the resulting texts as sets, so the order of subscriptions within a list
 * is not checked.
 */
#include "data/stream/subscription_key.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace stream {
namespace {

// Reduces a list to its resource texts. The set would silently merge equal texts, so its size is
// compared with the list's: two entries for one resource give one text against two and fail the
// calling test.
std::set<std::string> resources(const std::vector<vantorra::wire::Subscription>& list) {
  std::set<std::string> texts;
  for (const auto& subscription : list) {
    EXPECT_TRUE(subscription.has_stream_subscription());
    texts.insert(subscription.stream_subscription().resource());
  }
  EXPECT_EQ(texts.size(), list.size()) << "no key twice";
  return texts;
}

struct KeyTextCase {
  SubscriptionKind kind;
  MarketId market;
  const char* text;
};
// The ids include both ends of the unsigned 64-bit range, 0 and 18446744073709551615, so a signed
// or narrower conversion to text would show up here.
constexpr KeyTextCase kKeyTexts[] = {
    {SubscriptionKind::OrderBookSnapshots, {7}, "markets:7:orderbook:snapshots"},
    {SubscriptionKind::OrderBookDeltas, {7}, "markets:7:orderbook:deltas"},
    {SubscriptionKind::BookSpread, {123}, "markets:123:book:spread"},
    {SubscriptionKind::Summary, {5}, "markets:5:summary"},
    {SubscriptionKind::Trades, {42}, "markets:42:trades"},
    {SubscriptionKind::Ohlc, {0}, "markets:0:ohlc"},
    {SubscriptionKind::BookLiquidity,
     {18446744073709551615ull},
     "markets:18446744073709551615:book:liquidity"},
};

TEST(SubscriptionKey, TextIsMarketIdThenKind) {
  for (const auto& c : kKeyTexts) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ((SubscriptionKey{c.kind, c.market}.text()), c.text);
  }
  EXPECT_EQ((SubscriptionKey{SubscriptionKind::Trades, 42}.text().size()), 17u);
}

TEST(SubscriptionKey, ToSubscriptionSetsOnlyTheResource) {
  const auto subscription = SubscriptionKey{SubscriptionKind::Trades, 42}.to_subscription();
  ASSERT_TRUE(subscription.has_stream_subscription());
  EXPECT_EQ(subscription.stream_subscription().resource(), "markets:42:trades");
  // Two nested length-delimited fields each cost a one-byte tag and a one-byte length, around 17
  // bytes of text: 21 in all. Any further field set on the message would raise the size.
  EXPECT_EQ(subscription.ByteSizeLong(), 2u + 2u + 17u);
}

TEST(SubscriptionKey, KeysOfEachTopic) {
  using K = SubscriptionKind;
  EXPECT_EQ(subscription_keys(Topic::Trades, {3}), (std::vector<SubscriptionKey>{{K::Trades, 3}}));
  EXPECT_EQ(subscription_keys(Topic::Candles, {3}), (std::vector<SubscriptionKey>{{K::Ohlc, 3}}));
  // The vectors compare in order, so snapshots must come before deltas.
  EXPECT_EQ(subscription_keys(Topic::OrderBook, {3}),
            (std::vector<SubscriptionKey>{{K::OrderBookSnapshots, 3}, {K::OrderBookDeltas, 3}}));
  EXPECT_EQ(subscription_keys(Topic::Spread, {3}),
            (std::vector<SubscriptionKey>{{K::BookSpread, 3}}));
  EXPECT_EQ(subscription_keys(Topic::Summary, {3}),
            (std::vector<SubscriptionKey>{{K::Summary, 3}}));
  EXPECT_EQ(subscription_keys(Topic::Liquidity, {3}),
            (std::vector<SubscriptionKey>{{K::BookLiquidity, 3}}));
}

TEST(SubscriptionKey, AllSixTopicsOfOneMarketGiveSevenKeys) {
  TopicSet topics;
  for (auto topic : {Topic::Trades, Topic::Candles, Topic::OrderBook, Topic::Spread, Topic::Summary,
                     Topic::Liquidity}) {
    topics.insert({topic, 9});
  }
  // Five topics give one key each and the order book gives two, hence 5 + 2 = 7.
  EXPECT_EQ(key_set(topics).size(), 7u);
}

struct DiffCase {
  const char* name;
  TopicSet before;
  TopicSet after;
  std::set<std::string> added;
  std::set<std::string> dropped;
};

TEST(SubscriptionKey, OnlyTheDifferenceIsAddedOrDropped) {
  const DiffCase cases[] = {
      {"same set", {{Topic::Trades, 5}}, {{Topic::Trades, 5}}, {}, {}},
      {"order book next to spread",
       {{Topic::Spread, 1}},
       {{Topic::Spread, 1}, {Topic::OrderBook, 1}},
       {"markets:1:orderbook:snapshots", "markets:1:orderbook:deltas"},
       {}},
      {"add a market",
       {{Topic::Trades, 5}},
       {{Topic::Trades, 5}, {Topic::Trades, 7}},
       {"markets:7:trades"},
       {}},
      {"drop only",
       {{Topic::Trades, 5}, {Topic::Candles, 5}},
       {{Topic::Trades, 5}},
       {},
       {"markets:5:ohlc"}},
      {"swap",
       {{Topic::Summary, 2}},
       {{Topic::Liquidity, 3}},
       {"markets:3:book:liquidity"},
       {"markets:2:summary"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = key_set(c.before);
    const auto after = key_set(c.after);
    // The call returns what its first set has and its second lacks, so swapping the arguments
    // turns additions into drops. For "swap", after minus before is the liquidity of market 3, and
    // before minus after is the summary of market 2.
    EXPECT_EQ(resources(subscriptions_missing_from(after, before)), c.added) << c.name;
    EXPECT_EQ(resources(subscriptions_missing_from(before, after)), c.dropped) << c.name;
  }
}

TEST(SubscriptionKey, AuthenticationNamesEveryKey) {
  const TopicSet topics{{Topic::OrderBook, 42}, {Topic::Trades, 42}};
  EXPECT_EQ(resources(subscriptions_of(key_set(topics))),
            (std::set<std::string>{"markets:42:orderbook:snapshots", "markets:42:orderbook:deltas",
                                   "markets:42:trades"}));
  // With no keys there is nothing to name, so the list is empty.
  EXPECT_TRUE(subscriptions_of({}).empty());
}

}  // namespace
}  // namespace stream
