// What a hostile stream can make the client hold: messages for markets nobody subscribed to must
// cost no more memory than the same number of messages for the one market that is subscribed.
// Each run happens in a forked child that applies every batch to a market data store, as the
// dashboard does, and then stops; its resident size is read while it stands still.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "data/market_data.hpp"
#include "tests/data/stream_client/harness.hpp"
#include "tests/support/memory_scan.hpp"

namespace stream::test {
namespace {

constexpr std::int64_t kFlood = 40'000;

std::uint64_t stats_of(const test_support::SimProcess& sim, const char* counter) {
  return nlohmann::json::parse(sim.get("/_sim/stream-stats").body).at(counter).get<std::uint64_t>();
}

std::size_t resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6));
  return 0;
}

// Subscribes to the trades of one market, takes the service's flood and everything the service
// wrote after it, applying each batch to a store that stays alive; then stops, and its resident
// size is returned.
std::size_t resident_after_flood(const test_support::SimProcess& sim, std::int64_t markets) {
  sim.set_faults(R"({"stream":{"flood_messages":)" + std::to_string(kFlood) +
                 R"(,"flood_markets":)" + std::to_string(markets) + "}}");
  const auto child = test_support::run_in_stopped_child([&] {
    auto* store = new data::MarketData([](std::string_view) {});  // kept: it is what is measured
    const std::uint64_t flood_end = stats_of(sim, "injected_frames") + kFlood;
    Harness client(data::ClientIdentity{"VantorraDesktop", "0.2.2", {}}, addresses_of(sim));
    client.take_ready();
    client.send(StreamCommand::SetSubscriptions{{{Topic::Trades, kMarket}}});
    // Items are taken (the client works only while asked) until a trade made after the service
    // had written the whole flood: it came after the flood.
    std::optional<data::Timestamp> flood_sent;
    const auto give_up = WallClock::now() + 60s;
    for (bool after = false; !after;) {
      if (WallClock::now() > give_up) throw std::runtime_error("the flood did not pass");
      if (!flood_sent && stats_of(sim, "injected_frames") >= flood_end)
        flood_sent = std::chrono::system_clock::now();
      auto item = client.next(100ms);
      if (!item || !is_event<StreamEvent::Updates>(*item)) continue;
      for (auto& update : std::get<StreamEvent::Updates>((*item)->value).updates) {
        if (auto* trades = std::get_if<data::MarketUpdate::NewTrades>(&update.kind))
          after |=
              flood_sent && !trades->trades.empty() && trades->trades.back().time > *flood_sent;
        store->update(std::move(update));
      }
    }
  });
  if (!child) return 0;
  test_support::StoppedChild stopped(*child);
  return resident_kib(*child);
}

TEST(StreamClientMemory, UnsubscribedMarketsCostNoMoreThanTheSubscribedOne) {
  auto sim = start_service({"--tick-ms", "20", "--heartbeat-ms", "100"});
  const std::size_t one = resident_after_flood(*sim, 0);
  const std::size_t foreign = resident_after_flood(*sim, kFlood);
  ASSERT_GT(one, 0u);
  ASSERT_GT(foreign, 0u);
  std::printf(
      "resident after %lld spread messages: one subscribed market %zu KiB, %lld markets "
      "nobody subscribed to %zu KiB\n",
      static_cast<long long>(kFlood), one, static_cast<long long>(kFlood), foreign);
  // A few MiB of slack for the allocator's own ups and downs.
  EXPECT_LE(foreign, one + 4096);
}

}  // namespace
}  // namespace stream::test
