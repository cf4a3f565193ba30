// The stream client against the local service: connecting and authenticating, subscriptions
// kept equal to the wanted set, snapshots, batches, and every way a connection can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/data/stream_client/harness.hpp"

namespace stream::test {
namespace {

constexpr data::MarketId kMarket{87};
constexpr data::MarketId kOtherMarket{579};

TopicSet topics(std::initializer_list<TopicPair> pairs) { return TopicSet(pairs); }

// Every update inside the batches of `items`.
std::vector<data::MarketUpdate> updates_of(const std::vector<Item>& items) {
  std::vector<data::MarketUpdate> all;
  for (const Item& item : items)
    if (is_event<StreamEvent::Updates>(item))
      for (const auto& update : std::get<StreamEvent::Updates>(item->value).updates)
        all.push_back(update);
  return all;
}

template <class Kind>
std::size_t count_kind(const std::vector<data::MarketUpdate>& updates, data::MarketId market) {
  return std::count_if(updates.begin(), updates.end(), [&](const data::MarketUpdate& update) {
    return update.market == market && std::holds_alternative<Kind>(update.kind);
  });
}

template <class Kind>
std::function<bool(const Item&)> batch_with(data::MarketId market) {
  return [market](const Item& item) {
    return is_event<StreamEvent::Updates>(item) && count_kind<Kind>(updates_of({item}), market) > 0;
  };
}

// The keys a subscription result names.
std::set<std::string> resources(const Item& item) {
  std::set<std::string> names;
  for (const auto& s : std::get<StreamEvent::SubscriptionResult>(item->value).message.subscriptions)
    if (auto* stream = std::get_if<StreamSubscription>(&s.payload)) names.emplace(stream->resource);
  return names;
}

TEST(StreamClient, ReadyComesFirstAndAnUnreachableServiceFailsAfterTheDelay) {
  data::environment::set_transport({});
  Harness client(data::ClientIdentity{"VantorraDesktop", "0.2.2", {}},
                 {"http://127.0.0.1:1/v2", "http://127.0.0.1:1", "ws://127.0.0.1:1"});
  client.take_ready();
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto start = Clock::now();
    auto item = client.next();
    ASSERT_TRUE(item && is_error<StreamError::ConnectionFailed>(*item));
    EXPECT_GE(Clock::now() - start, quick_timing().failure_delay);
  }
}

TEST(StreamClient, ConnectsWithTheGrantThenDeliversSnapshotsAndUpdatesInBatches) {
  auto sim = start_service({"--tick-ms", "10"});
  Harness client(signed_in(*sim), addresses_of(*sim));
  client.take_ready();
  // Sent before the connection exists: the commands wait for it.
  client.send(StreamCommand::SetSubscriptions{
      topics({{Topic::Trades, kMarket}, {Topic::OrderBook, kMarket}})});
  client.send(StreamCommand::SetUpdateRate{10});

  auto connected = client.next();
  ASSERT_TRUE(connected && is_event<StreamEvent::Connected>(*connected));
  std::vector<Item> seen;
  for (auto wanted : {batch_with<data::MarketUpdate::Trades>(kMarket),
                      batch_with<data::MarketUpdate::OrderBook>(kMarket),
                      batch_with<data::MarketUpdate::OrderBookSnapshot>(kMarket),
                      batch_with<data::MarketUpdate::NewTrades>(kMarket)})
    if (std::none_of(seen.begin(), seen.end(), wanted)) {
      ASSERT_TRUE(client.until(wanted, 5000ms, &seen));
    }
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), is_event<StreamEvent::Authenticated>));
  for (const Item& item : seen) {
    EXPECT_FALSE(is_event<StreamEvent::Update>(item));
    EXPECT_FALSE(is_event<StreamEvent::Other>(item));
    EXPECT_TRUE(item.has_value());
  }
  // The snapshots came once each, and the grant request carried no session.
  EXPECT_EQ(requests(*sim, "/v2/markets/87/trades").size(), 1u);
  EXPECT_EQ(requests(*sim, "/v2/markets/87/orderbook").size(), 1u);
  auto grants = requests(*sim, "/internal/stream/auth?view=native-prototype");
  ASSERT_EQ(grants.size(), 1u);
  EXPECT_EQ(header(grants[0], "User-Agent"), "vantorra-client/0.1.0");
  for (const char* name : {"Cookie", "Origin", "x-vt-client"})
    EXPECT_EQ(header(grants[0], name), std::nullopt) << name;
  // The handshake carries only what it needs.
  auto handshakes = requests(*sim, "/connect?format=protobuf");
  ASSERT_EQ(handshakes.size(), 1u);
  for (const char* name : {"User-Agent", "Cookie", "Origin", "x-vt-client"})
    EXPECT_EQ(header(handshakes[0], name), std::nullopt) << name;
}

TEST(StreamClient, ANewSetSubscribesOnlyTheDifferenceAndFetchesOnlyNewPairs) {
  auto sim = start_service({"--tick-ms", "10"});
  Harness client(signed_in(*sim), addresses_of(*sim));
  client.take_ready();
  client.send(StreamCommand::SetSubscriptions{topics({{Topic::Trades, kMarket}})});
  ASSERT_TRUE(client.until(is_event<StreamEvent::Connected>, 5000ms));
  ASSERT_TRUE(client.until(batch_with<data::MarketUpdate::Trades>(kMarket), 5000ms));

  client.send(StreamCommand::SetSubscriptions{
      topics({{Topic::Trades, kMarket}, {Topic::Trades, kOtherMarket}})});
  auto result = client.until(is_event<StreamEvent::SubscriptionResult>, 5000ms);
  ASSERT_TRUE(result);
  EXPECT_EQ(resources(*result), std::set<std::string>{"markets:579:trades"});
  ASSERT_TRUE(client.until(batch_with<data::MarketUpdate::Trades>(kOtherMarket), 5000ms));

  // The same set again: nothing to send, nothing to fetch.
  client.send(StreamCommand::SetSubscriptions{
      topics({{Topic::Trades, kMarket}, {Topic::Trades, kOtherMarket}})});
  std::vector<Item> seen;
  client.until([](const Item&) { return false; }, 600ms, &seen);
  EXPECT_FALSE(std::any_of(seen.begin(), seen.end(), is_event<StreamEvent::SubscriptionResult>));

  // Swapping everything subscribes the new keys (the answer to the unsubscribe is not passed on).
  client.send(StreamCommand::SetSubscriptions{topics({{Topic::Summary, kMarket}})});
  result = client.until(is_event<StreamEvent::SubscriptionResult>, 5000ms);
  ASSERT_TRUE(result);
  EXPECT_EQ(resources(*result), std::set<std::string>{"markets:87:summary"});
  ASSERT_TRUE(client.until(batch_with<data::MarketUpdate::Summary>(kMarket), 5000ms));

  EXPECT_EQ(requests(*sim, "/v2/markets/87/trades").size(), 1u);
  EXPECT_EQ(requests(*sim, "/v2/markets/579/trades").size(), 1u);
  EXPECT_EQ(requests(*sim, "/v2/markets/87/summary").size(), 1u);
}

TEST(StreamClient, BatchesComeNoFasterThanTheRateAllows) {
  auto sim = start_service({"--tick-ms", "5"});
  Harness client(signed_in(*sim), addresses_of(*sim));
  client.take_ready();
  client.send(StreamCommand::SetSubscriptions{topics({{Topic::OrderBook, kMarket}})});
  // Taken before the connection exists, so the first tick at rate 5 is at least 200 ms later.
  const auto asked_at = Clock::now();
  ASSERT_TRUE(client.until(is_event<StreamEvent::Connected>, 5000ms));
  ASSERT_TRUE(client.until(is_event<StreamEvent::Updates>, 5000ms));
  EXPECT_GE(Clock::now() - asked_at, 200ms);

  // At 4 batches a second, ten batches take 2.5 s from their first tick. Ticks missed while
  // nobody looked come late in a burst, so a slow start can shorten the span, never by a lot.
  client.send(StreamCommand::SetUpdateRate{4});
  ASSERT_TRUE(client.until(is_event<StreamEvent::Updates>, 5000ms));
  ASSERT_TRUE(client.until(is_event<StreamEvent::Updates>, 5000ms));  // the first at the new period
  const auto start = Clock::now();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(client.until(is_event<StreamEvent::Updates>, 5000ms));
  EXPECT_GE(Clock::now() - start, 1500ms);
}

}  // namespace
}  // namespace stream::test

namespace stream::test {
namespace {

TEST(StreamClient, AFailedSnapshotArrivesInABatchAsItsError) {
  auto sim = start_service();
  Harness client(signed_in(*sim), addresses_of(*sim));
  sim->set_faults(R"({"routes":[{"path":"/v2/markets/87/trades*","status":500}]})");
  client.take_ready();
  ASSERT_TRUE(client.until(is_event<StreamEvent::Connected>, 5000ms));
  client.send(StreamCommand::SetSubscriptions{TopicSet{{Topic::Trades, data::MarketId{87}}}});
  auto batch = client.until(
      [](const Item& item) {
        if (!is_event<StreamEvent::Updates>(item)) return false;
        for (const auto& update : std::get<StreamEvent::Updates>(item->value).updates)
          if (std::holds_alternative<data::MarketUpdate::Trades>(update.kind)) return true;
        return false;
      },
      5000ms);
  ASSERT_TRUE(batch);
  for (const auto& update : std::get<StreamEvent::Updates>((*batch)->value).updates)
    if (auto* trades = std::get_if<data::MarketUpdate::Trades>(&update.kind)) {
      EXPECT_FALSE(trades->result.has_value());
    }
}

}  // namespace
}  // namespace stream::test
