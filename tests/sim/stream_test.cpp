// The stream over a real websocket: every subscription kind, the replies, heartbeats and faults.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "tests/sim/stream_client.hpp"

namespace {

using namespace std::chrono_literals;
using sim_test::StreamClient;
using sim_test::StreamFrame;
using Message = vantorra::wire::StreamMessage;
using Market = vantorra::wire::MarketMessage;

// Builds one key for each of the seven topics of a market, such as "markets:87:trades". The
// publishing test waits for seven distinct payload kinds, so a suffix added or dropped here must
// change that count too.
std::vector<std::string> all_keys(int market) {
  std::vector<std::string> keys;
  for (const char* suffix : {":orderbook:snapshots", ":orderbook:deltas", ":book:spread",
                             ":summary", ":trades", ":ohlc", ":book:liquidity"})
    keys.push_back("markets:" + std::to_string(market) + suffix);
  return keys;
}

TEST(Stream, AuthenticatesAndPublishesEveryTopic) {
  test_support::SimProcess sim({"--quiet", "--tick-ms", "20"});
  StreamClient client(sim);
  client.authenticate(all_keys(87));
  auto first = client.read_message(2s);
  ASSERT_TRUE(first);
  // The answer to the authentication must come ahead of the updates for the keys sent with it; the
  // loop below accepts nothing but market updates.
  ASSERT_EQ(first->body_case(), Message::kAuthenticationResult);
  EXPECT_EQ(first->authentication_result().status(), vantorra::wire::AUTH_STATUS_AUTHENTICATED);

  // Payload kinds met so far, as a set because fast topics repeat many times before the slow ones
  // appear.
  std::set<int> seen;
  // Zero stands for no delta yet, so the first delta may carry any number. From then on each must
  // be one above the last: after 41 only 42 passes.
  std::int32_t last_delta_seq = 0;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // The deadline is checked between reads only, so a read begun just before it may still wait its
  // own two seconds.
  while (seen.size() < 7 && std::chrono::steady_clock::now() < deadline) {
    auto message = client.read_message(2s);
    ASSERT_TRUE(message);
    ASSERT_EQ(message->body_case(), Message::kMarketUpdate);
    const Market& update = message->market_update();
    EXPECT_EQ(update.market().market_id(), 87u);
    seen.insert(update.payload_case());
    switch (update.payload_case()) {
      case Market::kOrderBookSnapshot:
        EXPECT_EQ(update.order_book_snapshot().bids_size(), 300);
        EXPECT_EQ(update.order_book_snapshot().asks_size(), 300);
        break;
      case Market::kOrderBookDelta:
        if (last_delta_seq) {
          EXPECT_EQ(update.order_book_delta().seq_num(), last_delta_seq + 1);
        }
        last_delta_seq = update.order_book_delta().seq_num();
        break;
      case Market::kSpread:
        // A count of seconds since 1970, near 1.7 billion, is far below this bound, so the check
        // fails if the unit slips from milliseconds to seconds.
        EXPECT_GT(update.spread().timestamp(), 1'600'000'000'000);
        EXPECT_FALSE(update.spread().bid().price().empty());
        break;
      case Market::kLiquidity:
        EXPECT_FALSE(update.liquidity().bid().depth_4().base().empty());
        EXPECT_FALSE(update.liquidity().ask().depth_4().quote().empty());
        break;
      case Market::kTrades:
        // This has to be an ASSERT: it leaves the test before trades(0) is read from an empty
        // list.
        ASSERT_GT(update.trades().trades_size(), 0);
        EXPECT_NE(update.trades().trades(0).side(), vantorra::wire::TRADE_SIDE_UNKNOWN);
        break;
      case Market::kIntervals: {
        // Order matters as well as number: index 0 must be the period of 60 and index 12 the last
        // of the 13. The size is asserted first so that both indexes exist.
        ASSERT_EQ(update.intervals().intervals_size(), 13);
        EXPECT_EQ(update.intervals().intervals(0).period(), "60");
        EXPECT_EQ(update.intervals().intervals(12).period(), "604800_Monday");
        break;
      }
      // The value travels as text, and std::stod throws on text that is no number, which fails the
      // test too.
      case Market::kSummary:
        // A fraction of one, as the REST summary has it.
        EXPECT_LT(std::abs(std::stod(update.summary().change_percentage())), 1.0);
        break;
      default:
        ADD_FAILURE() << "unexpected payload " << update.payload_case();
    }
  }
  // Tells the two ways out of the loop apart: all seven kinds seen, or the time used up.
  EXPECT_EQ(seen.size(), 7u);
}

TEST(Stream, AnswersSubscribeAndUnsubscribe) {
  test_support::SimProcess sim({"--quiet", "--tick-ms", "20"});
  StreamClient client(sim);
  // With no keys given here, no market update can slip in between the authentication result and
  // the subscription answer read next.
  client.authenticate({});
  ASSERT_TRUE(client.read_message(2s));  // authentication result
  // One key is accepted and two are not, so the answer must hold one entry in subscriptions and
  // two in string_1. A bad key does not spoil the good one beside it.
  client.subscribe({"markets:65:summary", "markets:1:summary", "elsewhere"});
  auto reply = client.read_message(2s);
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->body_case(), Message::kSubscriptionResult);
  EXPECT_EQ(reply->subscription_result().subscriptions_size(), 1);
  EXPECT_EQ(reply->subscription_result().string_1_size(), 2);
  auto update = client.read_message(2s);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->market_update().market().market_id(), 65u);

  client.subscribe({"markets:65:summary"}, true);
  // Updates sent before the server handled the request may still come first, so they are skipped
  // until the answer. A stream that stalls ends the loop through the two-second read.
  for (;;) {
    auto message = client.read_message(2s);
    ASSERT_TRUE(message);
    if (message->body_case() == Message::kUnsubscriptionResult) break;
  }
  // At a tick of 20 ms this wait spans 15 ticks, so a subscription still alive would show itself.
  EXPECT_FALSE(client.read_message(300ms));
}

TEST(Stream, AdmitsOnlyHoldersOfAGrant) {
  test_support::SimProcess sim({"--quiet", "--tick-ms", "20"});
  StreamClient client(sim);
  // The keys are valid on purpose: only then does the silence checked at the end show that a
  // refused client gets no updates.
  client.authenticate(all_keys(87), "not-a-grant");
  auto first = client.read_message(2s);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->authentication_result().status(), vantorra::wire::AUTH_STATUS_2);
  EXPECT_FALSE(client.read_message(300ms));
}

TEST(Stream, AGrantAdmitsOneConnection) {
  test_support::SimProcess sim({"--quiet", "--tick-ms", "20"});
  // StreamClient::authenticate asks for a grant of its own, so this test fetches one itself and
  // builds the message by hand to present the same token and nonce twice.
  const auto grant =
      nlohmann::json::parse(sim.get("/internal/stream/auth?view=native-prototype").body);
  // The status each connection gets for the same grant, in turn.
  auto status_with_grant = [&] {
    // The client lives only as long as the call, so the first connection is gone when the second
    // opens. The grant must stay spent even so.
    StreamClient client(sim);
    vantorra::wire::ClientMessage message;
    message.mutable_authenticate()->set_token(grant.at("token").get<std::string>());
    message.mutable_authenticate()->set_nonce(grant.at("nonce").get<std::string>());
    client.send(message);
    auto reply = client.read_message(2s);
    // A missing reply becomes a status that neither expectation accepts, so it fails the test
    // instead of dereferencing nothing.
    return reply ? reply->authentication_result().status() : vantorra::wire::AUTH_STATUS_0;
  };
  EXPECT_EQ(status_with_grant(), vantorra::wire::AUTH_STATUS_AUTHENTICATED);
  EXPECT_EQ(status_with_grant(), vantorra::wire::AUTH_STATUS_2);
}

TEST(Stream, SendsOneByteHeartbeatsWhenIdle) {
  test_support::SimProcess sim({"--quiet", "--heartbeat-ms", "100"});
  StreamClient client(sim);
  client.authenticate({});
  ASSERT_TRUE(client.read_message(2s));
  // Uses read and not read_message, which skips heartbeats and would never return one.
  auto frame = client.read(2s);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->kind, StreamFrame::Kind::Binary);
  EXPECT_EQ(frame->data.size(), 1u);
}

TEST(StreamFaults, ConnectionFaults) {
  test_support::SimProcess sim({"--quiet", "--tick-ms", "20"});
  {
    // Each fault is set before its client connects, so that it covers the connection from the
    // first frame. The count of 5 takes in every frame read, the authentication result included.
    sim.set_faults(R"({"stream":{"drop_after":5}})");
    StreamClient client(sim);
    client.authenticate(all_keys(87));
    int frames = 0;
    while (client.read(2s)) ++frames;
    EXPECT_EQ(frames, 5);
    // A timeout and a closed connection both make read return nullopt; ended tells which it was.
    EXPECT_TRUE(client.ended());
  }
  {
    sim.set_faults(R"({"stream":{"close_after_auth":true}})");
    StreamClient client(sim);
    client.authenticate(all_keys(87));
    auto first = client.read_message(2s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->authentication_result().status(), 1);
    // The close frame is not a binary message, so only the raw read can show it.
    auto close = client.read(2s);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->kind, StreamFrame::Kind::Close);
  }
  {
    sim.set_faults(R"({"stream":{"auth_status":4}})");
    StreamClient client(sim);
    client.authenticate(all_keys(87));
    auto first = client.read_message(2s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->authentication_result().status(), vantorra::wire::AUTH_STATUS_TOKEN_EXPIRED);
  }
  {
    // Null differs from a status number: no authentication result is sent, and the first message
    // is already a market update.
    sim.set_faults(R"({"stream":{"auth_status":null}})");
    StreamClient client(sim);
    client.authenticate(all_keys(87));
    auto first = client.read_message(2s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body_case(), Message::kMarketUpdate);
  }
  {
    sim.set_faults(R"({"stream":{"silent":true}})");
    StreamClient client(sim);
    client.authenticate(all_keys(87));
    // The constructor above did not throw, so a silent stream still completes its handshake; it
    // just sends no frame of any kind.
    EXPECT_FALSE(client.read(500ms));
  }
  sim.set_faults(R"({"stream":{"refuse":true}})");
  EXPECT_THROW(StreamClient client(sim), std::runtime_error);
}

// Silence and the end of every connection reach the connections already open.
TEST(StreamFaults, LiveSwitchesActOnOpenConnections) {
  test_support::SimProcess sim({"--quiet", "--tick-ms", "20", "--heartbeat-ms", "100"});
  {
    StreamClient client(sim);
    client.authenticate(all_keys(87));
    ASSERT_TRUE(client.read_message(2s));
    sim.set_faults(R"({"stream":{"silent":true}})");
    // Frames sent before the switch still arrive; then nothing, not even a heartbeat.
    int read = 0;
    // The bound keeps a stream that never falls silent from looping for ever. Heartbeats are due
    // every 100 ms, so a 300 ms gap means that they have stopped too.
    while (client.read(300ms) && ++read < 1000) {
    }
    EXPECT_LT(read, 1000);
    EXPECT_FALSE(client.ended());
  }
  // Without the reset the silence would still hold, and the next client would wait in vain for its
  // authentication result.
  sim.reset();
  StreamClient client(sim);
  client.authenticate(all_keys(87));
  ASSERT_TRUE(client.read_message(2s));
  ASSERT_EQ(sim.post("/_sim/drop-streams", "").status, 200);
  int read = 0;
  // Drains what was sent before the drop; the loop ends when read has nothing more, and ended then
  // confirms that the connection is closed.
  while (client.read(2s) && ++read < 1000) {
  }
  EXPECT_TRUE(client.ended());
  // Dropping acts once on the connections open at that moment and does not bar new ones.
  StreamClient after(sim);
  after.authenticate(all_keys(87));
  EXPECT_TRUE(after.read_message(2s));
}

TEST(StreamFaults, MalformedFrames) {
  test_support::SimProcess sim({"--quiet", "--tick-ms", "20"});
  struct Case {
    const char* kind;
    StreamFrame::Kind frame;
    std::string bytes;  // empty: only check it does not decode
  };
  const Case cases[] = {
      {"text", StreamFrame::Kind::Text, "not a frame"},
      {"ping", StreamFrame::Kind::Ping, ""},
      {"pong", StreamFrame::Kind::Pong, ""},
      {"wire_type", StreamFrame::Kind::Binary, std::string("\x08\x01", 2)},
      {"utf8", StreamFrame::Kind::Binary, std::string("\x2a\x04\x0a\x02\xff\xfe", 6)},
      {"group", StreamFrame::Kind::Binary, std::string("\x5b\x63\x64\x5c", 4)},
      {"truncated", StreamFrame::Kind::Binary, ""},
  };
  for (const Case& c : cases) {
    // With malformed_after at 1 the first frame is still sound and the second is the malformed
    // one, so the client is past authentication when it arrives.
    sim.set_faults(std::string(R"({"stream":{"malformed_after":1,"malformed":")") + c.kind +
                   "\"}}");
    StreamClient client(sim);
    client.authenticate(all_keys(87));
    ASSERT_TRUE(client.read_message(2s)) << c.kind;  // the authentication result comes first
    // Taken raw, since some of these frames are not binary and the others are not meant to decode.
    auto frame = client.read(2s);
    ASSERT_TRUE(frame) << c.kind;
    EXPECT_EQ(frame->kind, c.frame) << c.kind;
    if (!c.bytes.empty()) {
      EXPECT_EQ(frame->data, c.bytes) << c.kind;
    }
    // Making one side a std::string compares the characters; two const char pointers would compare
    // addresses.
    if (c.kind == std::string("truncated")) {
      Message message;
      EXPECT_FALSE(message.ParseFromString(frame->data));
    }
  }
}

TEST(Stream, WorksOverTls) {
  test_support::SimProcess sim({"--quiet", "--tls", "--tick-ms", "20"});
  StreamClient client(sim);
  client.authenticate({"markets:87:book:spread"});
  ASSERT_TRUE(client.read_message(2s));
  auto update = client.read_message(2s);
  ASSERT_TRUE(update);
  // Spread is the only topic asked for, so the first update must be one.
  EXPECT_EQ(update->market_update().payload_case(), Market::kSpread);
}

}  // namespace
