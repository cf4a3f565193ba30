// The service's memory under clients that send much and read nothing: what it records of the
// traffic, what it queues per connection and what a ping flood leaves stay within their bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "proto/stream.pb.h"
#include "tests/sim/raw_peer.hpp"

namespace {

using namespace std::chrono_literals;
using sim_test::RawPeer;
constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(MemoryBounds, RecordedRequestsAndEventsStayWithinTheirBytes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "resident size is not meaningful under AddressSanitizer";
#endif
  test_support::SimProcess sim({"--quiet"});
  const std::size_t before = sim_test::resident_bytes(sim.pid());
  // Usage events of 1 MiB each, without a session; each is also a recorded request. ("Expect:"
  // sends the body at once instead of waiting for a go-ahead the service does not give.)
  const std::string event = R"({"name":")" + std::string(kMiB, 'e') + R"("})";
  for (int i = 0; i < 128; ++i)
    ASSERT_EQ(
        sim.post("/log/mp/event", event, {"Content-Type: application/json", "Expect:"}).status,
        200);
  const std::size_t after = sim_test::resident_bytes(sim.pid());
  std::printf("128 MiB of events: service memory %zu MiB -> %zu MiB\n", before >> 20, after >> 20);
  EXPECT_LT(after, before + 64 * kMiB);
  // The latest are still there to inspect.
  const auto events = nlohmann::json::parse(sim.get("/_sim/events").body);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().at("event").at("name").get<std::string>().size(), kMiB);
  const auto requests = nlohmann::json::parse(sim.get("/_sim/requests").body);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().at("target"), "/log/mp/event");
}

// Ten connections ask without reading: every question gets an answer as large as itself, which
// waits in the service's queue for a reader that never comes.
TEST(MemoryBounds, ClientsThatNeverReadHoldLittleOutput) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "resident size is not meaningful under AddressSanitizer";
#endif
  test_support::SimProcess sim({"--quiet"});
  vantorra::wire::ClientMessage ask;
  for (int k = 0; k < 16'000; ++k)
    ask.mutable_subscribe()->add_subscriptions()->mutable_stream_subscription()->set_resource(
        "markets:" + std::to_string(1'000'000 + k) + ":" + std::string(40, 'x'));
  const std::string frame = RawPeer::frame(0x82, ask.SerializeAsString());
  ASSERT_LT(frame.size(), kMiB) << "larger than a message the service reads";

  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int i = 0; i < 10; ++i) {
    peers.push_back(std::make_unique<RawPeer>(sim.port(), 4096));
    ASSERT_TRUE(peers.back()->upgrade());
  }
  const std::size_t before = sim_test::resident_bytes(sim.pid());
  std::size_t sent = 0;
  for (int round = 0; round < 32; ++round)
    for (auto& peer : peers)
      if (peer->send(frame)) sent += frame.size();
  // The most the service holds while it works through what was sent.
  std::size_t after = 0;
  for (int i = 0; i < 20; ++i) {
    after = std::max(after, sim_test::resident_bytes(sim.pid()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::printf("%zu MiB asked without reading: service memory %zu MiB -> %zu MiB\n", sent >> 20,
              before >> 20, after >> 20);
  EXPECT_LT(after, before + 64 * kMiB);
}

TEST(StreamAbuse, PingsWithoutReadingKeepMemoryBounded) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "resident size is not meaningful under AddressSanitizer";
#endif
  test_support::SimProcess sim({"--quiet"});
  RawPeer peer(sim.port(), 4096);
  ASSERT_TRUE(peer.upgrade());
  const std::size_t before = sim_test::resident_bytes(sim.pid());
  // Largest pings, as fast as the service takes them, for a bounded time and volume.
  std::string burst;
  while (burst.size() < (1 << 20)) burst += RawPeer::frame(0x89, std::string(125, 'p'));
  std::size_t sent = 0;
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < until && sent < (std::size_t{1} << 30) &&
         peer.send(burst))
    sent += burst.size();
  const std::size_t after = sim_test::resident_bytes(sim.pid());
  RecordProperty("ping_bytes_sent", static_cast<int>(sent >> 20));
  std::printf("pings sent: %zu MiB; service memory %zu MiB -> %zu MiB\n", sent >> 20, before >> 20,
              after >> 20);
  ASSERT_GT(sent, std::size_t{64} << 20) << "the flood was too small to tell";
  EXPECT_LT(after, before + (std::size_t{48} << 20));
}

}  // namespace
