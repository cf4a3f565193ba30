// The snapshot fetches end with the client: a signed-out session must not keep requests running.
#include <gtest/gtest.h>

#include "tests/data/http_peer.hpp"
#include "tests/data/stream_client/harness.hpp"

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

}  // namespace
}  // namespace stream::test
