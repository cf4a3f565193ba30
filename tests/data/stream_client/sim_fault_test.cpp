// The stream client against the local service sending what a real service may send but the
// client has no use for: an unsupported market payload, the other_* messages, and a token that
// expires in the middle of a connection. None of them ends the connection or loses updates.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/data/stream_client/harness.hpp"

namespace stream::test {
namespace {

bool has_stream_update(const Item& item) {
  if (!is_event<StreamEvent::Updates>(item)) return false;
  const auto& updates = std::get<StreamEvent::Updates>(item->value).updates;
  return std::any_of(updates.begin(), updates.end(), [](const data::MarketUpdate& update) {
    return std::holds_alternative<data::MarketUpdate::Spread>(update.kind);
  });
}

std::uint64_t injected_frames(const test_support::SimProcess& sim) {
  return nlohmann::json::parse(sim.get("/_sim/stream-stats").body)
      .at("injected_frames")
      .get<std::uint64_t>();
}

class SimFaults : public testing::Test {
 protected:
  // Connects to a service with the stream fault `fault` ({"stream":{...}} members).
  void connect(const std::string& fault) {
    sim_ = start_service(
        {"--tick-ms", "5", "--heartbeat-ms", "100", "--fault", R"({"stream":{)" + fault + "}}"});
    client_ = std::make_unique<Harness>(signed_in(*sim_), addresses_of(*sim_));
    client_->take_ready();
    client_->send(StreamCommand::SetSubscriptions{{{Topic::Spread, kMarket}}});
    ASSERT_TRUE(client_->until(is_event<StreamEvent::Connected>, 5000ms));
  }

  // Items until the service has sent `frames` injected frames and stream updates came after.
  std::vector<Item> run_until_injected(std::uint64_t frames) {
    std::vector<Item> seen;
    const auto deadline = WallClock::now() + 5000ms;
    while (injected_frames(*sim_) < frames && WallClock::now() < deadline)
      client_->until(has_stream_update, 200ms, &seen);
    EXPECT_EQ(injected_frames(*sim_), frames);
    EXPECT_TRUE(client_->until(has_stream_update, 5000ms, &seen)) << "updates stopped";
    return seen;
  }

  std::unique_ptr<test_support::SimProcess> sim_;
  std::unique_ptr<Harness> client_;
};

TEST_F(SimFaults, AnUnsupportedPayloadArrivesAsAnUnsupportedUpdateOfItsMarket) {
  connect(R"("unsupported_after":3)");
  std::vector<Item> seen = run_until_injected(1);
  std::size_t unsupported = 0;
  for (const Item& item : seen) {
    EXPECT_TRUE(item.has_value()) << item.error().debug();
    if (!is_event<StreamEvent::Updates>(item)) continue;
    for (const auto& update : std::get<StreamEvent::Updates>(item->value).updates) {
      if (!std::holds_alternative<data::MarketUpdate::Unsupported>(update.kind)) continue;
      ++unsupported;
      EXPECT_EQ(update.market, kMarket);
    }
  }
  EXPECT_EQ(unsupported, 1u);
}

TEST_F(SimFaults, OtherMessagesAreDroppedWithoutAnItem) {
  connect(R"("others_after":3)");
  std::vector<Item> seen = run_until_injected(6);  // other_3, 4, 7, 8, 9 and 10
  for (const Item& item : seen) {
    ASSERT_TRUE(item.has_value()) << item.error().debug();
    EXPECT_TRUE(is_event<StreamEvent::Updates>(item) ||
                is_event<StreamEvent::Authenticated>(item) ||
                is_event<StreamEvent::SubscriptionResult>(item))
        << "item " << item->value.index();
  }
}

TEST_F(SimFaults, ATokenExpiringMidConnectionIsReportedAndTheStreamGoesOn) {
  connect(R"("token_expired_after":20)");
  std::vector<Item> seen;
  // The expiry comes after 20 market messages (the updates gathered so far may be batched after
  // it); then more updates come on the same connection.
  ASSERT_TRUE(client_->until(is_error<StreamError::TokenExpired>, 5000ms, &seen));
  EXPECT_EQ(injected_frames(*sim_), 1u);
  ASSERT_TRUE(client_->until(has_stream_update, 5000ms, &seen));
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), is_error<StreamError::TokenExpired>), 1);
  for (const Item& item : seen) {
    EXPECT_FALSE(is_error<StreamError::Disconnected>(item));
    EXPECT_FALSE(is_event<StreamEvent::Connected>(item));
  }
}

}  // namespace
}  // namespace stream::test
