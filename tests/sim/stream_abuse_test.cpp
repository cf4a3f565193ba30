// The stream against peers that misbehave: readers that stop reading, Close frames behind a full
// queue, frames RFC 6455 forbids, and subscriptions without authentication.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/sim/raw_peer.hpp"
#include "tests/sim/stream_client.hpp"
#include "tests/support/eventually.hpp"

namespace {

using namespace std::chrono_literals;
using sim_test::RawPeer;
using Message = vantorra::wire::StreamMessage;

// Every topic of the first `count` markets of the default universe.
std::vector<std::string> busy_keys(int count) {
  // There are 16 ids, so count must not exceed 16. Each market adds 7 topics: busy_keys(16)
  // returns 112 keys.
  static constexpr int kIds[] = {87, 579, 247,   65,    588,   96,  4961, 68,
                                 95, 5,   11356, 61194, 52519, 133, 1128, 137};
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i)
    for (const char* suffix : {":orderbook:snapshots", ":orderbook:deltas", ":book:spread",
                               ":summary", ":trades", ":ohlc", ":book:liquidity"})
      keys.push_back("markets:" + std::to_string(kIds[i]) + suffix);
  return keys;
}

// Polls the service's stream statistics until `counter` is above zero or the limit passes.
bool counted(test_support::SimProcess& sim, const char* counter, std::chrono::milliseconds limit) {
  return test_support::eventually(limit, [&] {
    // The statistics come over a separate HTTP request, so polling them takes nothing out of the
    // stalled peer's socket.
    test_support::SimReply stats = sim.get("/_sim/stream-stats");
    return nlohmann::json::parse(stats.body).at(counter).get<std::uint64_t>() > 0;
  });
}

TEST(StreamAbuse, AReaderThatStopsReadingIsDropped) {
  // Each of these tests starts its own service, so the counters begin at zero and "above zero" can
  // only stem from this peer. The short tick produces updates quickly.
  test_support::SimProcess sim({"--quiet", "--tick-ms", "1"});
  // The small receive buffer leaves little room on the way, so unread data soon backs up into the
  // service's queue.
  RawPeer peer(sim.port(), 4096);
  ASSERT_TRUE(peer.upgrade());
  // From here on nothing is read, not even the answer to the authentication.
  peer.authenticate(sim, busy_keys(16));
  // Read nothing while the queue fills and stays full past the service's patience.
  ASSERT_TRUE(counted(sim, "skipped_frames", 10s)) << "the queue never filled";
  EXPECT_TRUE(counted(sim, "stalled_readers", 15s))
      << "the connection went on after the reader stopped";
  // Reading starts only now: it drains what the kernel still held and then meets the end of the
  // connection.
  EXPECT_TRUE(peer.wait_for_end(10s)) << "the connection stayed open after the service dropped it";
}

TEST(StreamAbuse, ACloseIsAnsweredAheadOfTheQueue) {
  test_support::SimProcess sim({"--quiet", "--tick-ms", "1"});
  RawPeer peer(sim.port(), 4096);
  ASSERT_TRUE(peer.upgrade());
  peer.authenticate(sim, busy_keys(16));
  ASSERT_TRUE(counted(sim, "skipped_frames", 10s)) << "the queue never filled";
  // 0x88 is the final-fragment bit plus opcode 8, Close. Its payload is the status code in network
  // byte order: 0x03e9 = 3 * 256 + 233 = 1001.
  ASSERT_TRUE(peer.send(RawPeer::frame(0x88, std::string("\x03\xe9", 2))));  // 1001, going away
  std::string bytes;
  // Only what was already on its way comes before the answer, and the service then closes.
  ASSERT_TRUE(peer.wait_for_end(5s, &bytes));
  // Any complete frame sent after the Close would become the last one here and fail the checks
  // below.
  std::vector<sim_test::ServerFrame> frames = sim_test::take_frames(bytes);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().opcode, 0x8) << "the last frame is the Close";
  EXPECT_EQ(frames.back().payload, std::string("\x03\xe9", 2)) << "with the peer's status code";
}

TEST(StreamAbuse, ForbiddenFramesEndTheConnectionWithTheirCode) {
  test_support::SimProcess sim({"--quiet"});
  struct Case {
    const char* name;
    std::string frame;
    std::string code;
  };
  // Every case names the status code its Close must carry: 0x03ea is 1002, protocol error, and
  // 0x03ef is 1007, invalid payload data. The byte e9 opens a three-byte UTF-8 sequence that never
  // continues. The unmasked frame has a length byte of 01, without the mask bit a client must set.
  // Code 1005 is reserved and may not be sent. The code 0 payload needs its explicit length, as a
  // plain literal would end at the first zero byte.
  const Case cases[] = {
      {"reserved control opcode", RawPeer::frame(0x8b, "x"), std::string("\x03\xea", 2)},  // 1002
      {"reserved data opcode", RawPeer::frame(0x83, "x"), std::string("\x03\xea", 2)},
      {"text not UTF-8", RawPeer::frame(0x81, "caf\xe9"), std::string("\x03\xef", 2)},  // 1007
      {"unmasked frame", std::string("\x82\x01x"), std::string("\x03\xea", 2)},
      {"close code 0", RawPeer::frame(0x88, std::string("\0\0", 2)), std::string("\x03\xea", 2)},
      {"close code 1005", RawPeer::frame(0x88, "\x03\xed"), std::string("\x03\xea", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case ends its connection, so each needs a new peer, while the service is shared and
    // must survive them all.
    RawPeer peer(sim.port());
    ASSERT_TRUE(peer.upgrade());
    ASSERT_TRUE(peer.send(c.frame));
    std::string bytes;
    ASSERT_TRUE(peer.wait_for_end(5s, &bytes));
    auto frames = sim_test::take_frames(bytes);
    // This peer never authenticated, so the Close has to be the only frame it gets.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].opcode, 0x8);
    EXPECT_EQ(frames[0].payload, c.code);
  }
}

TEST(StreamAbuse, SubscriptionsWaitForAuthentication) {
  test_support::SimProcess sim({"--quiet", "--tick-ms", "20"});
  struct Case {
    const char* name;
    std::optional<std::string> token;  // none: no authentication at all
  };
  for (const Case& c :
       {Case{"never authenticated", std::nullopt}, Case{"refused", std::string("not-a-grant")}}) {
    SCOPED_TRACE(c.name);
    sim_test::StreamClient client(sim);
    if (c.token) {
      // Only the token is replaced; the nonce still comes from a real grant.
      client.authenticate({}, *c.token);
      // The result is read here so that the next message is the answer to the subscription. The
      // connection has to stay open after the refusal.
      auto result = client.read_message(2s);
      ASSERT_TRUE(result);
      ASSERT_EQ(result->body_case(), Message::kAuthenticationResult);
    }
    client.subscribe({"markets:87:orderbook:snapshots", "markets:87:summary"});
    auto reply = client.read_message(2s);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->body_case(), Message::kSubscriptionResult);
    // Refused keys are missing from the accepted subscriptions and come back in string_1, one text
    // for each key.
    EXPECT_EQ(reply->subscription_result().subscriptions_size(), 0);
    ASSERT_EQ(reply->subscription_result().string_1_size(), 2);
    EXPECT_EQ(reply->subscription_result().string_1(0),
              "not authenticated: markets:87:orderbook:snapshots");
    // At 20 ms a tick, 500 ms spans 25 ticks, enough for a wrongly accepted subscription to show
    // itself.
    EXPECT_FALSE(client.read_message(500ms)) << "market data without authentication";
  }
  // The same request after authenticating is served.
  sim_test::StreamClient client(sim);
  client.authenticate({});
  // Takes the authentication result off the stream before the subscription's answer is awaited.
  ASSERT_TRUE(client.read_message(2s));
  client.subscribe({"markets:87:summary"});
  auto reply = client.read_message(2s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->subscription_result().subscriptions_size(), 1);
  // The data follows as a message of its own, after the answer that confirms the subscription.
  auto update = client.read_message(2s);
  ASSERT_TRUE(update);
  EXPECT_EQ(update->body_case(), Message::kMarketUpdate);
}

}  // namespace
