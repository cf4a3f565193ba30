/*
 * Compares the analytics event bodies as exact JSON text, then sends events to a simulated service
 * and reads back what it recorded. An event without a duration is the boot event; one with a
 * number of seconds is the heartbeat.
 */
#include "src/analytics/analytics.hpp"

#include <gtest/gtest.h>

#include "tests/support/run_task.hpp"
#include "tests/support/sim_process.hpp"

namespace {

TEST(AnalyticsTest, BodiesWithSortedKeys) {
  // The comparison is on dumped text, so the key order counts as well as the values.
  EXPECT_EQ(analytics::event_body(std::nullopt).dump(),
            R"({"name":"native.desktop.boot","properties":{"os":"linux","version":"0.2.2"}})");
  EXPECT_EQ(analytics::event_body(7205).dump(),
            R"({"name":"native.desktop.heartbeat","properties":{"os":"linux",)"
            R"("sessionDuration":7205,"version":"0.2.2"}})");
}

// The service records the event with the session it came from; a failing service changes
// nothing but the outcome.
TEST(AnalyticsTest, SentToTheLocalService) {
  test_support::SimProcess sim;
  data::environment::Addresses addresses{sim.api_base(), sim.web_base(), sim.stream_endpoint()};
  data::ClientIdentity identity{"VantorraDesktop", "0.2.2", {}};
  auto sent = test_support::run(analytics::send_event(addresses, identity, std::nullopt));
  ASSERT_TRUE(sent);
  auto events = nlohmann::json::parse(sim.get("/_sim/events").body);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event"]["name"], "native.desktop.boot");

  // The fault is set after the first event was accepted, so the same addresses and identity now
  // fail on the status alone.
  sim.set_faults(R"({"routes":[{"path":"/log/mp/event","status":500}]})");
  EXPECT_FALSE(test_support::run(analytics::send_event(addresses, identity, 60)));
}

}  // namespace
