// The stream's counters and the switch that stops the markets publishing.
#include <gtest/gtest.h>

#include "tests/sim/sim_client.hpp"
#include "tests/sim/stream_client.hpp"

namespace {

using namespace std::chrono_literals;
using Message = vantorra::wire::StreamMessage;

TEST(StreamStats, CountWhatWasWrittenUntilTheFeedPauses) {
  test_support::SimProcess sim({"--quiet", "--tick-ms", "5"});
  sim_test::StreamClient client(sim);
  client.authenticate({"markets:87:summary", "markets:87:book:spread"});
  client.subscribe({"markets:579:summary"});
  std::uint64_t market = 0, other = 0;
  while (market < 50) {
    auto message = client.read_message(2s);
    ASSERT_TRUE(message);
    ++(message->body_case() == Message::kMarketUpdate ? market : other);
  }
  sim.set_faults(R"({"stream":{"paused":true}})");
  // What was already on its way still arrives; then nothing more.
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  bool quiet = false;
  while (!quiet && std::chrono::steady_clock::now() < deadline) {
    auto message = client.read_message(300ms);
    if (!message)
      quiet = true;
    else
      ++(message->body_case() == Message::kMarketUpdate ? market : other);
  }
  ASSERT_TRUE(quiet) << "the markets went on publishing";

  const auto stats = sim_test::json_of(sim.get("/_sim/stream-stats"));
  EXPECT_EQ(stats.at("market_frames"), market);
  EXPECT_EQ(stats.at("other_frames"), other);
  EXPECT_EQ(other, 2u);  // the authentication and the subscription answers
  EXPECT_EQ(stats.at("skipped_frames"), 0);
}

}  // namespace
