// The stream client against the local service: connecting and authenticating, subscriptions
// kept equal to the wanted set, snapshots, batches, and every way a connection can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/url/url.hpp>
#include <set>

#include "tests/data/stream_client/harness.hpp"

namespace stream::test {
namespace {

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
  auto clock = std::make_shared<ManualClock>();
  const Timing timing = timing_on(clock);
  Harness client(data::ClientIdentity{"VantorraDesktop", "0.2.2", {}},
                 {"http://127.0.0.1:1/v2", "http://127.0.0.1:1", "ws://127.0.0.1:1"}, timing);
  client.take_ready();
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    // The attempt fails at once; its failure is given when the clock reaches the delay.
    const auto failed_at = clock->now();
    auto before = client.run_clock_to(*clock, failed_at + timing.failure_delay);
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->empty());
    auto item = client.next();
    ASSERT_TRUE(item && is_error<StreamError::ConnectionFailed>(*item));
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

// The endpoint this program is built with, moved to the test service's port, is opened at the one
// path the stream has: the setting holds no path of its own.
TEST(StreamClient, TheBuildsEndpointIsOpenedAtTheStreamPath) {
  auto sim = start_service();
  data::environment::Addresses addresses = addresses_of(*sim);
  boost::urls::url endpoint(data::environment::build_addresses().stream_endpoint);
  endpoint.set_port_number(sim->port());
  addresses.stream_endpoint = std::string(endpoint.buffer());
  Harness client(signed_in(*sim), addresses);
  client.take_ready();
  auto connected = client.next();
  ASSERT_TRUE(connected && is_event<StreamEvent::Connected>(*connected));
  std::vector<std::string> targets;
  for (const auto& handshake : requests(*sim, "/connect")) targets.push_back(handshake["target"]);
  EXPECT_EQ(targets, std::vector<std::string>{"/connect?format=protobuf"});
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
  auto clock = std::make_shared<ManualClock>();
  Harness client(signed_in(*sim), addresses_of(*sim), timing_on(clock));
  client.take_ready();
  client.send(StreamCommand::SetSubscriptions{topics({{Topic::OrderBook, kMarket}})});
  ASSERT_TRUE(client.until(is_event<StreamEvent::Connected>, 5000ms));

  // The client waits for every tick in turn, one period apart from the connection, and gives at
  // most one batch per tick: none before the first.
  auto tick = clock->now();
  std::size_t batches = 0;
  // Moves the clock to the next time the client waits for, at most `longest` after the last
  // tick; the period since that tick.
  auto next_tick = [&](std::chrono::milliseconds longest, std::ptrdiff_t most_batches) {
    std::vector<Item> items;
    auto moved_to = client.advance_to_wait(*clock, tick + longest, items);
    EXPECT_TRUE(moved_to) << "the client does not wait for a tick";
    const auto given = std::count_if(items.begin(), items.end(), is_event<StreamEvent::Updates>);
    EXPECT_LE(given, most_batches);
    batches += static_cast<std::size_t>(given);
    const auto period = std::chrono::duration_cast<std::chrono::milliseconds>(
        moved_to.value_or(tick + longest) - tick);
    tick += period;
    return period;
  };
  EXPECT_EQ(next_tick(200ms, 0), 200ms);  // rate 5
  for (int i = 0; i < 4; ++i) EXPECT_EQ(next_tick(200ms, 1), 200ms);

  // A new rate starts at a tick of the old schedule (the next or, when the client had not yet
  // taken the command, the one after); from there the ticks are its period apart.
  client.send(StreamCommand::SetUpdateRate{4});
  std::vector<std::chrono::milliseconds> periods;
  for (int i = 0; i < 12; ++i) periods.push_back(next_tick(250ms, 1));
  const auto first_new = std::find(periods.begin(), periods.end(), 250ms);
  EXPECT_LE(first_new - periods.begin(), 2);
  EXPECT_TRUE(std::all_of(periods.begin(), first_new, [](auto p) { return p == 200ms; }));
  EXPECT_TRUE(std::all_of(first_new, periods.end(), [](auto p) { return p == 250ms; }));
  EXPECT_GT(batches, 0u);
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
