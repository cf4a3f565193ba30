// The stream client when the service misbehaves: every failure ends in the reconnection it
// calls for, decoding errors leave the connection up, and no received update is lost.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/data/stream_client/harness.hpp"
#include "tests/support/eventually.hpp"

namespace stream::test {
namespace {

// Updates that came from the stream (not from REST) inside the batches of `items`.
std::size_t stream_updates(const std::vector<Item>& items) {
  std::size_t count = 0;
  for (const Item& item : items)
    if (is_event<StreamEvent::Updates>(item))
      for (const auto& update : std::get<StreamEvent::Updates>(item->value).updates)
        count += std::holds_alternative<data::MarketUpdate::NewTrades>(update.kind) ||
                 std::holds_alternative<data::MarketUpdate::OrderBookSnapshot>(update.kind) ||
                 std::holds_alternative<data::MarketUpdate::OrderBookDelta>(update.kind);
  return count;
}

class StreamFaults : public testing::Test {
 protected:
  void connect(std::vector<std::string> args, Timing timing = quick_timing(),
               TopicSet wanted = {{Topic::Trades, kMarket}}) {
    // Heartbeats well within the read limit, so only the faults end a connection.
    args.insert(args.end(), {"--tick-ms", "5", "--heartbeat-ms", "100"});
    sim_ = start_service(std::move(args));
    client_ = std::make_unique<Harness>(signed_in(*sim_), addresses_of(*sim_), timing);
    client_->take_ready();
    client_->send(StreamCommand::SetSubscriptions{std::move(wanted)});
    auto connected = client_->until(is_event<StreamEvent::Connected>, 5000ms);
    ASSERT_TRUE(connected);
  }

  // After an end just reported, with the clock standing still there: the client's next attempt
  // waits at least `least` and at most `most` from it; the clock is moved to that attempt.
  void expect_retry_within(ManualClock& clock, std::chrono::milliseconds least,
                           std::chrono::milliseconds most) {
    const auto ended_at = clock.now();
    std::vector<Item> during;
    const auto retry_at = client_->advance_to_wait(clock, ended_at + most, during);
    ASSERT_TRUE(retry_at) << "no attempt within " << most.count() << " ms";
    EXPECT_GE(*retry_at - ended_at, least);
    EXPECT_TRUE(during.empty());
  }

  // From the end of a connection: takes the client's items until a connection opens, moving the
  // clock to each of the client's waits meanwhile. The clock's time then.
  std::optional<Clock::time_point> next_attempt(ManualClock& clock, std::vector<Item>& seen) {
    const auto give_up = WallClock::now() + 10s;
    while (WallClock::now() < give_up) {
      if (auto item = client_->next(0ms)) {
        seen.push_back(*item);
        if (is_event<StreamEvent::Connected>(*item)) return clock.now();
        continue;
      }
      if (auto wait = clock.earliest_wait()) clock.advance_to(*wait);
      std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
  }

  std::unique_ptr<test_support::SimProcess> sim_;
  std::unique_ptr<Harness> client_;
};

TEST_F(StreamFaults, BadFramesAreReportedAndTheConnectionStays) {
  struct Case {
    const char* kind;
    bool invalid_format;  // otherwise a decoding failure
  };
  for (const Case& c : {Case{"truncated", false}, Case{"wire_type", false}, Case{"utf8", false},
                        Case{"group", false}, Case{"garbage", false}, Case{"text", true},
                        Case{"ping", true}, Case{"pong", true}}) {
    SCOPED_TRACE(c.kind);
    connect({"--fault",
             std::string(R"({"stream":{"malformed_after":3,"malformed":")") + c.kind + "\"}}"});
    std::vector<Item> seen;
    auto reported =
        client_->until([](const Item& item) { return !item.has_value(); }, 5000ms, &seen);
    ASSERT_TRUE(reported);
    if (c.invalid_format) {
      EXPECT_TRUE(is_error<StreamError::InvalidFormat>(*reported));
    } else {
      ASSERT_TRUE(is_error<StreamError::DecodingFailed>(*reported));
      EXPECT_FALSE(std::get<StreamError::DecodingFailed>(reported->error().value).text.empty());
    }
    // Updates keep coming on the same connection.
    seen.clear();
    ASSERT_TRUE(
        client_->until([](const Item& item) { return stream_updates({item}) > 0; }, 5000ms, &seen));
    for (const Item& item : seen) EXPECT_FALSE(is_error<StreamError::Disconnected>(item));
    client_.reset();
    sim_.reset();
  }
}

TEST_F(StreamFaults, AnExpiredTokenIsReportedWithoutDisconnecting) {
  connect({"--fault", R"({"stream":{"auth_status":4}})"});
  auto item = client_->until([](const Item& item) { return !item.has_value(); }, 5000ms);
  ASSERT_TRUE(item);
  EXPECT_TRUE(is_error<StreamError::TokenExpired>(*item));
  std::vector<Item> seen;
  client_->until([](const Item&) { return false; }, 500ms, &seen);
  for (const Item& later : seen) EXPECT_FALSE(is_error<StreamError::Disconnected>(later));
}

TEST_F(StreamFaults, UpdatesReceivedBeforeADropAreDeliveredBeforeTheDisconnection) {
  // The authentication and subscription results, then 150 market messages, then the connection is
  // cut. Batches are a second apart, so the cut finds updates waiting.
  connect({"--fault", R"({"stream":{"drop_after":152}})"}, quick_timing(),
          {{Topic::OrderBook, kMarket}});
  client_->send(StreamCommand::SetUpdateRate{1});
  std::vector<Item> seen;
  auto ended = client_->until(is_error<StreamError::Disconnected>, 8000ms, &seen);
  ASSERT_TRUE(ended);
  EXPECT_EQ(stream_updates(seen), 150u);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(is_event<StreamEvent::Updates>(seen[seen.size() - 2]));
  // The next attempt follows after the first wait, and within the snapshot limit fetches nothing
  // again.
  auto again = client_->next();
  ASSERT_TRUE(again && is_event<StreamEvent::Connected>(*again));
  EXPECT_EQ(requests(*sim_, "/v2/markets/87/orderbook").size(), 1u);
}

TEST_F(StreamFaults, AClosingServiceIsSeenAsAMessageThenAnEnd) {
  connect({"--fault", R"({"stream":{"close_after_auth":true}})"});
  std::vector<Item> seen;
  ASSERT_TRUE(client_->until(is_error<StreamError::Disconnected>, 5000ms, &seen));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), is_event<StreamEvent::Authenticated>));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                          is_error<StreamError::InvalidFormat>));  // the close frame
  auto again = client_->next();
  EXPECT_TRUE(again && is_event<StreamEvent::Connected>(*again));
}

TEST_F(StreamFaults, SilenceEndsTheConnectionAfterTheReadTimeout) {
  auto clock = std::make_shared<ManualClock>();
  Timing timing = timing_on(clock);
  // A silent service does not answer the authentication either: here only silence may end it.
  timing.authentication_limit = 3 * timing.read_timeout;
  connect({"--fault", R"({"stream":{"silent":true}})"}, timing);
  // Nothing arrives after the connection: the client moves on with the clock, batch tick after
  // batch tick, and the connection ends when the silence reaches the read timeout (counted from
  // the client's last round, which began within the first ticks).
  const auto connected_at = clock->now();
  std::vector<Item> items;
  auto ended_at = connected_at;
  while (std::none_of(items.begin(), items.end(), is_error<StreamError::Disconnected>)) {
    ended_at = clock->now();
    ASSERT_TRUE(client_->advance_to_wait(*clock, stream::Clock::time_point::max(), items));
  }
  for (const Item& item : items)
    EXPECT_TRUE(item.has_value() || is_error<StreamError::Disconnected>(item));
  EXPECT_GE(ended_at - connected_at, timing.read_timeout);
  // On a busy machine the harness can move the clock on to the client's next wait before the
  // disconnection reaches it, so the end is seen at most one more read timeout later.
  EXPECT_LE(ended_at - connected_at, 2 * timing.read_timeout);
}

TEST_F(StreamFaults, ConnectionsThatEndEarlyAreRetriedAfterGrowingWaitsUntilOneLasts) {
  auto clock = std::make_shared<ManualClock>();
  const Timing timing = timing_on(clock);
  auto grants = [&] { return requests(*sim_, "/internal/stream/auth").size(); };
  // The service accepts each stream and closes it at once.
  connect({"--fault", R"({"stream":{"close_after_auth":true}})"}, timing,
          {{Topic::OrderBook, kMarket}});
  // Each end is reported at once (the clock stands still); the next attempt waits from it, the
  // wait drawn up to a fifth longer but never past the limit.
  for (std::chrono::milliseconds wait : {1s, 2s, 4s, 8s, 16s, 30s, 30s}) {
    SCOPED_TRACE(wait.count());
    ASSERT_TRUE(client_->until(is_error<StreamError::Disconnected>, 5000ms));
    expect_retry_within(*clock, wait, std::min<std::chrono::milliseconds>(wait * 6 / 5, 30s));
    ASSERT_TRUE(client_->until(is_event<StreamEvent::Connected>, 5000ms));
  }
  EXPECT_EQ(grants(), 8u);  // one per attempt

  // A connection that stays authenticated for the lasting time ends the waiting: after it, the
  // next attempt follows at once, while the clock stands still.
  ASSERT_TRUE(client_->until(is_error<StreamError::Disconnected>, 5000ms));
  sim_->set_faults("{}");
  expect_retry_within(*clock, 30s, 30s);
  ASSERT_TRUE(client_->until(is_event<StreamEvent::Connected>, 5000ms));
  std::vector<Item> seen;
  ASSERT_TRUE(
      client_->pace_clock(*clock, clock->now() + 10s, seen, is_event<StreamEvent::Authenticated>));
  client_->pace_clock(*clock, clock->now() + timing.lasting, seen);
  for (const Item& item : seen) ASSERT_FALSE(is_error<StreamError::Disconnected>(item));
  ASSERT_EQ(sim_->post("/_sim/drop-streams", "").status, 200);
  ASSERT_TRUE(client_->until(is_error<StreamError::Disconnected>, 5000ms));
  sim_->set_faults(R"({"stream":{"drop_after":2}})");
  ASSERT_TRUE(client_->until(is_event<StreamEvent::Connected>, 5000ms));

  // Connections that end early after bringing market data: the waits start again from the first
  // and grow as before.
  for (std::chrono::milliseconds wait : {1s, 2s}) {
    SCOPED_TRACE(wait.count());
    std::vector<Item> dropped;
    ASSERT_TRUE(client_->until(is_error<StreamError::Disconnected>, 5000ms, &dropped));
    EXPECT_GT(stream_updates(dropped), 0u);
    expect_retry_within(*clock, wait, wait * 6 / 5);
    ASSERT_TRUE(client_->until(is_event<StreamEvent::Connected>, 5000ms));
  }
}

// Attempts (connections opened) at the clock's times, for a storm of `minutes` from `start`:
// none may come sooner than the waits allow, whatever each connection delivered.
void expect_no_storm(const std::vector<Clock::time_point>& attempts, Clock::time_point start,
                     int minutes) {
  for (int minute = 0; minute < minutes; ++minute) {
    const auto from = start + std::chrono::minutes(minute);
    const auto count = std::count_if(attempts.begin(), attempts.end(), [&](auto at) {
      return at >= from && at < from + std::chrono::minutes(1);
    });
    SCOPED_TRACE(minute);
    EXPECT_LE(count, minute == 0 ? 10 : 2);
  }
}

// A service that closes every stream after its first messages, or never answers the
// authentication while it sends market data, gets attempts no more often than the growing waits
// allow; once the fault is lifted, the next attempt comes within the longest wait and brings data.
// While a connection is open the clock is paced (the service works in real time); between
// connections it jumps to the client's own waits.
TEST_F(StreamFaults, AServiceThatEndsEveryStreamEarlyIsNotStormed) {
  struct Case {
    const char* name;
    const char* fault;
    bool authenticated;  // the service answers the authentication
  };
  const auto ended = [](const Item& item) {
    return is_error<StreamError::Disconnected>(item) ||
           is_error<StreamError::ConnectionFailed>(item);
  };
  for (const Case& c : {Case{"dropped after the first market message", R"({"drop_after":2})", true},
                        Case{"dropped after five messages", R"({"drop_after":5})", true},
                        Case{"authentication never answered", R"({"auth_status":null})", false}}) {
    SCOPED_TRACE(c.name);
    auto clock = std::make_shared<ManualClock>();
    // Order-book deltas come with every tick of the service's markets.
    connect({"--fault", std::string(R"({"stream":)") + c.fault + "}"}, timing_on(clock),
            {{Topic::OrderBook, kMarket}});
    const auto start = clock->now();
    std::vector<Clock::time_point> attempts{start};
    std::vector<Item> seen;
    while (clock->now() < start + 3min) {
      ASSERT_TRUE(client_->pace_clock(*clock, clock->now() + 1min, seen, ended));
      auto attempt = next_attempt(*clock, seen);
      ASSERT_TRUE(attempt);
      attempts.push_back(*attempt);
    }
    expect_no_storm(attempts, start, 3);
    EXPECT_GT(stream_updates(seen), 0u);  // the connections did deliver
    EXPECT_EQ(std::any_of(seen.begin(), seen.end(), is_event<StreamEvent::Authenticated>),
              c.authenticated);

    // Lifted right after an end, when the wait is longest.
    ASSERT_TRUE(client_->pace_clock(*clock, clock->now() + 1min, seen, ended));
    const auto ended_at = clock->now();
    sim_->set_faults("{}");
    auto attempt = next_attempt(*clock, seen);
    ASSERT_TRUE(attempt);
    EXPECT_LE(*attempt - ended_at, 30s);
    seen.clear();
    EXPECT_TRUE(client_->pace_clock(*clock, clock->now() + 10s, seen,
                                    [](const Item& item) { return stream_updates({item}) > 0; }));
    client_.reset();
    sim_.reset();
  }
}

TEST_F(StreamFaults, AnAuthenticationNeverAcceptedIsGivenUpAndTriedAgainWithAFreshGrant) {
  auto clock = std::make_shared<ManualClock>();
  const Timing timing = timing_on(clock);
  auto grants = [&] { return requests(*sim_, "/internal/stream/auth").size(); };
  // The service refuses the authentication and keeps the connection open, heartbeats and all.
  connect({"--fault", R"({"stream":{"auth_status":2}})"}, timing);
  const auto connected_at = clock->now();
  auto waited = client_->run_clock_to(*clock, connected_at + timing.authentication_limit);
  ASSERT_TRUE(waited) << "the client does not wait for the authentication";
  std::vector<Item>& seen = *waited;
  ASSERT_TRUE(client_->until(is_error<StreamError::ConnectionFailed>, 5000ms, &seen));
  for (const Item& item : seen) {
    EXPECT_FALSE(is_event<StreamEvent::Authenticated>(item));
    EXPECT_FALSE(is_error<StreamError::Disconnected>(item));
  }

  // Lifted: after the first wait a new attempt, with a fresh grant, brings market data.
  sim_->set_faults("{}");
  expect_retry_within(*clock, timing.reconnect_first, timing.reconnect_first * 6 / 5);
  ASSERT_TRUE(client_->until(is_event<StreamEvent::Connected>, 5000ms));
  EXPECT_EQ(grants(), 2u);
  seen.clear();
  while (stream_updates(seen) == 0)
    ASSERT_TRUE(client_->advance_to_wait(*clock, stream::Clock::time_point::max(), seen));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), is_event<StreamEvent::Authenticated>));
}

TEST_F(StreamFaults, UpdatesOfMarketsNoSubscriptionNamesAreDroppedAndCounted) {
  // Right after the authentication, 2,000 spreads of 2,000 markets nobody asked for; then the
  // trades that were asked for.
  connect({"--fault", R"({"stream":{"flood_messages":2000,"flood_markets":2000}})"});
  std::vector<Item> seen;
  ASSERT_TRUE(client_->until(
      [&](const Item& item) {
        return client_->counters().unsubscribed_messages == 2000 && stream_updates({item}) > 0;
      },
      10'000ms, &seen));
  for (const Item& item : seen) {
    if (!is_event<StreamEvent::Updates>(item)) continue;
    for (const auto& update : std::get<StreamEvent::Updates>(item->value).updates)
      EXPECT_EQ(update.market, kMarket);
  }
  EXPECT_EQ(client_->counters().unsubscribed_messages, 2000u);
}

TEST_F(StreamFaults, SnapshotsAreFetchedAgainOnlyAfterALongDisconnection) {
  auto clock = std::make_shared<ManualClock>();
  const Timing timing = timing_on(clock);
  connect({"--fault", R"({"stream":{"drop_after":4}})"}, timing);
  auto trades_fetched = [&] { return requests(*sim_, "/v2/markets/87/trades").size(); };

  ASSERT_TRUE(client_->until(is_error<StreamError::Disconnected>, 5000ms));
  sim_->set_faults(R"({"stream":{"refuse":true}})");

  // After the first wait, attempts fail one failure delay apart until the disconnection is older
  // than the limit.
  expect_retry_within(*clock, timing.reconnect_first, timing.reconnect_first * 6 / 5);
  auto failed =
      client_->run_clock_to(*clock, clock->now() + timing.snapshot_after + timing.failure_delay);
  ASSERT_TRUE(failed);
  EXPECT_GE(failed->size(), 6u);
  for (const Item& item : *failed) EXPECT_TRUE(is_error<StreamError::ConnectionFailed>(item));
  EXPECT_EQ(trades_fetched(), 1u);

  // The connection after that fetches everything again.
  sim_->set_faults("{}");
  ASSERT_TRUE(client_->until(is_event<StreamEvent::Connected>, 5000ms));
  EXPECT_TRUE(test_support::eventually(5000ms, [&] { return trades_fetched() == 2u; }));
}

TEST_F(StreamFaults, ARefusedStreamFailsTheAttemptWithoutPrintingAndAFailedGrantIsPrinted) {
  sim_ = start_service();
  client_ = std::make_unique<Harness>(signed_in(*sim_), addresses_of(*sim_));
  client_->take_ready();

  // The websocket is refused while the grant request still waits: the request is abandoned.
  sim_->set_faults(
      R"({"stream":{"refuse":true},"routes":[{"path":"/internal/stream/auth*","delay_ms":3000}]})");
  testing::internal::CaptureStderr();
  auto failed = client_->next(2500ms);  // well before the grant would come
  std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(failed && is_error<StreamError::ConnectionFailed>(*failed));
  EXPECT_EQ(printed, "");

  // A grant without its nonce: the reader's complaint is printed, then the attempt fails.
  sim_->set_faults(
      R"({"routes":[{"path":"/internal/stream/auth*","body":"{\"token\":\"t\",\"accessList\":[]}"}]})");
  testing::internal::CaptureStderr();
  failed = client_->next();
  printed = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(failed && is_error<StreamError::ConnectionFailed>(*failed));
  EXPECT_NE(printed.find("DecodingFailed"), std::string::npos) << printed;
  EXPECT_NE(printed.find("missing field `nonce`"), std::string::npos) << printed;

  // The array form of the grant is as good as the object.
  sim_->set_faults(
      R"({"routes":[{"path":"/internal/stream/auth*","body":"[\"t\",\"n\",[\"markets:*\"]]"}]})");
  auto connected = client_->next();
  EXPECT_TRUE(connected && is_event<StreamEvent::Connected>(*connected));
}

TEST_F(StreamFaults, TheSecureStreamTrustsOnlyTheConfiguredAuthority) {
  connect({"--tls"});
  ASSERT_TRUE(client_->until([](const Item& item) { return stream_updates({item}) > 0; }, 5000ms));
  client_.reset();

  data::environment::set_transport({});  // the test authority is no longer trusted
  Harness untrusting(data::ClientIdentity{"VantorraDesktop", "0.2.2", {}}, addresses_of(*sim_));
  untrusting.take_ready();
  auto item = untrusting.next();
  EXPECT_TRUE(item && is_error<StreamError::ConnectionFailed>(*item));
}

TEST_F(StreamFaults, DroppingTheClientEndsItsAttemptAndClosesItsChannel) {
  sim_ = start_service();
  client_ = std::make_unique<Harness>(signed_in(*sim_), addresses_of(*sim_));
  client_->take_ready();
  const CommandSender sender = client_->sender();
  // An attempt waiting for a slow grant is abandoned at once.
  sim_->set_faults(R"({"routes":[{"path":"/internal/stream/auth*","delay_ms":5000}]})");
  EXPECT_FALSE(client_->next(200ms));
  EXPECT_TRUE(client_->drop_client());
  bool refused = false;
  for (int i = 0; i < 100 && !refused; ++i) {
    refused = !sender.try_send(StreamCommand::SetUpdateRate{5});
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace stream::test
