// The snapshot fetches end with the client: a signed-out session must not keep requests running.
// A failed fetch is made again after growing waits while its pair is wanted, so a pane recovers
// from a passing fault of the service.
#include <gtest/gtest.h>

#include "tests/data/http_peer.hpp"
#include "tests/data/stream_client/harness.hpp"
#include "tests/support/eventually.hpp"

namespace stream::test {
namespace {

TEST(SnapshotTasks, NoFetchOutlivesTheClient) {
  auto sim = start_service();
  // The REST side is a peer that takes the request and never answers it.
  data::test::HttpPeer api(
      [](const data::test::SeenRequest&) { return data::test::Answer{.raw = "", .stall = true}; });
  data::ClientIdentity identity = signed_in(*sim);
  data::environment::Addresses addresses = addresses_of(*sim);
  addresses.api_base = api.base() + "/v2";
  Harness client(std::move(identity), addresses);
  client.take_ready();
  client.send(StreamCommand::SetSubscriptions{TopicSet{{Topic::Trades, data::MarketId{87}}}});
  ASSERT_TRUE(client.until(is_event<StreamEvent::Connected>, 5000ms));
  // The client works while its items are taken: take them until the peer holds the fetch.
  ASSERT_TRUE(client.until([&](const Item&) { return api.requests().size() == 1; }, 5000ms));

  EXPECT_TRUE(client.drop_client());
  // Left alone, the fetch would wait for its 30 s limit.
  EXPECT_TRUE(api.wait_client_closed(1000ms));
}

// A client on a manual clock whose failed fetches wait 2 s, then 4 s, then 5 s (the limit).
class SnapshotRetry : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_ = start_service();
    Timing timing = timing_on(clock_);
    timing.snapshot_retry_first = 2000ms;
    timing.snapshot_retry_limit = 5000ms;
    client_.emplace(signed_in(*sim_), addresses_of(*sim_), timing);
    client_->take_ready();
    ASSERT_TRUE(client_->until(is_event<StreamEvent::Connected>, 5000ms));
    start_ = clock_->now();
  }

  std::size_t fetched(std::string_view what) const {
    return requests(*sim_, "/v2/markets/87/" + std::string(what)).size();
  }
  // Whether a fetch comes to wait for `start + after` (items are taken meanwhile, so that the
  // client goes on with its commands).
  bool waits_until(std::chrono::milliseconds after, std::chrono::milliseconds limit = 5000ms) {
    return test_support::eventually(limit, [&] {
      client_->next(0ms);
      return clock_->waits_for(start_ + after, 1ms);
    });
  }
  void move_to(std::chrono::milliseconds after) { clock_->advance_to(start_ + after); }

  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
  std::unique_ptr<test_support::SimProcess> sim_;
  std::optional<Harness> client_;
  stream::Clock::time_point start_;
};

TEST_F(SnapshotRetry, AFailedFetchIsMadeAgainAfterDoublingWaitsUntilItSucceeds) {
  sim_->set_faults(R"({"routes":[{"path":"/v2/markets/87/trades*","status":500}]})");
  client_->send(StreamCommand::SetSubscriptions{TopicSet{{Topic::Trades, data::MarketId{87}}}});
  for (const auto& [wait_ends, made] : {std::pair{2000ms, 1u}, {6000ms, 2u}, {11000ms, 3u}}) {
    SCOPED_TRACE(wait_ends.count());
    ASSERT_TRUE(waits_until(wait_ends));
    EXPECT_EQ(fetched("trades"), made);
    // The fault is cleared before the last wait ends: that fetch succeeds and is the last.
    if (made == 3u) sim_->set_faults("{}");
    move_to(wait_ends);
  }
  ASSERT_TRUE(test_support::eventually(5000ms, [&] {
    client_->next(0ms);
    return fetched("trades") == 4u;
  }));
  EXPECT_FALSE(waits_until(16000ms, 300ms));
}

// A refused session is not asked again (the program signs out), nor is a pair no longer wanted.
TEST_F(SnapshotRetry, ARefusedSessionOrAPairNoLongerWantedIsNotFetchedAgain) {
  sim_->set_faults(R"({"routes":[{"path":"/v2/markets/87/trades*","status":403},
                                 {"path":"/v2/markets/87/orderbook*","status":500}]})");
  client_->send(StreamCommand::SetSubscriptions{
      TopicSet{{Topic::Trades, data::MarketId{87}}, {Topic::OrderBook, data::MarketId{87}}}});
  ASSERT_TRUE(waits_until(2000ms));  // the order book's
  EXPECT_EQ(fetched("trades"), 1u);
  client_->send(StreamCommand::SetSubscriptions{TopicSet{}});
  ASSERT_TRUE(test_support::eventually(5000ms, [&] {
    client_->next(0ms);
    return !clock_->waits_for(start_ + 2000ms, 1ms);
  }));
  move_to(10000ms);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(fetched("trades"), 1u);
  EXPECT_EQ(fetched("orderbook"), 1u);
}

}  // namespace
}  // namespace stream::test
