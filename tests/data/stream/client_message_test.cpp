/*
 * Checks, byte by byte, the messages the client sends on the stream: subscribe, unsubscribe and
 * the authentication frame. Short messages are compared with bytes written out by hand, while the
 * authentication frame is parsed back with the generated protobuf class and its size is then
 * counted field by field. The subscription used throughout has a resource text of 17 bytes, on
 * which the expected lengths rest.
 */
#include "data/stream/client_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/stream/subscription_key.hpp"

namespace stream {
namespace {

using WireBytes = std::vector<std::uint8_t>;

WireBytes bytes_of(std::string_view text) { return WireBytes(text.begin(), text.end()); }

WireBytes concat(WireBytes head, std::string_view tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

std::vector<vantorra::wire::Subscription> trades_42() {
  return {SubscriptionKey{SubscriptionKind::Trades, 42}.to_subscription()};
}

// Each nesting level adds a tag byte and a length byte: 17 bytes of text (0x11) become 19 (0x13),
// 21 (0x15), 23 (0x17) and at last 25.
TEST(ClientMessage, SubscribeAndUnsubscribeBytes) {
  const WireBytes subscribe = write_to_bytes(subscribe_message(trades_42()));
  EXPECT_EQ(subscribe.size(), 25u);
  EXPECT_EQ(subscribe,
            concat({0x12, 0x17, 0x12, 0x15, 0x0a, 0x13, 0x0a, 0x11}, "markets:42:trades"));

  // The two messages differ in their first tag alone, field 3 (0x1a) against field 2 (0x12), so
  // patching that byte must give the subscribe message.
  WireBytes unsubscribe = write_to_bytes(unsubscribe_message(trades_42()));
  EXPECT_EQ(unsubscribe[0], 0x1a);
  unsubscribe[0] = 0x12;
  EXPECT_EQ(unsubscribe, subscribe);
}

TEST(ClientMessage, EmptySubscriptionsEncode) {
  vantorra::wire::Subscription empty;
  EXPECT_EQ(empty.ByteSizeLong(), 0u);
  vantorra::wire::Subscription third;
  third.mutable_message_3();
  std::string bytes;
  third.SerializeToString(&bytes);
  EXPECT_EQ(bytes_of(bytes), (WireBytes{0x1a, 0x00}));

  // An empty subscription still has to appear as a tag and a zero length, or the list would lose
  // an entry.
  const WireBytes message = write_to_bytes(subscribe_message({empty}));
  EXPECT_EQ(message, (WireBytes{0x12, 0x02, 0x12, 0x00}));
}

// Fields go out in order of number: 0x1a is field 3, the session, and 0x22 is field 4.
TEST(ClientMessage, OtherRequest6WritesSessionBeforeItsMember) {
  vantorra::wire::OtherRequest6 request;
  request.mutable_session_request()->set_client_name("a");
  request.mutable_message_4()->set_string_1("b");
  std::string bytes;
  request.SerializeToString(&bytes);
  EXPECT_EQ(bytes_of(bytes), (WireBytes{0x1a, 0x03, 0x0a, 0x01, 'a', 0x22, 0x03, 0x0a, 0x01, 'b'}));
}

struct AuthenticationCase {
  const char* name;
  std::string nonce;
  std::vector<std::string> access_list;
  std::vector<vantorra::wire::Subscription> subscriptions;
};

TEST(ClientMessage, AuthenticationCarriesIdentityGrantAndKeys) {
  const AuthenticationCase cases[] = {
      {"full", "n-1", {"a", "b"}, trades_42()},
      {"no keys", "n-1", {"a"}, {}},
      {"empty nonce and access list", "", {}, trades_42()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const data::Secret token(std::string("tok")), nonce(c.nonce);
    const auto frame =
        authentication_frame({"Vantorra", "0.2.2", token, nonce, c.access_list}, c.subscriptions);

    vantorra::wire::ClientMessage read;
    ASSERT_TRUE(read.ParseFromArray(frame.expose().data(), static_cast<int>(frame.size())))
        << c.name;
    ASSERT_TRUE(read.has_authenticate()) << c.name;
    const auto& auth = read.authenticate();
    ASSERT_TRUE(auth.has_session_request());
    const auto& session = auth.session_request();
    EXPECT_EQ(session.client_name(), "Vantorra");
    EXPECT_EQ(session.client_version(), "0.2.2");
    EXPECT_TRUE(session.string_3().empty() && session.string_4().empty());
    EXPECT_EQ(session.string_5_size(), 0);
    EXPECT_EQ(session.subscriptions_size(), static_cast<int>(c.subscriptions.size())) << c.name;
    EXPECT_EQ(auth.token(), "tok");
    EXPECT_EQ(auth.nonce(), c.nonce);
    EXPECT_EQ(std::vector<std::string>(auth.access_list().begin(), auth.access_list().end()),
              c.access_list);

    // What is empty is not written: count the bytes field by field (all lengths < 128).
    std::size_t session_size = (2 + 8) + (2 + 5) + c.subscriptions.size() * (2 + 21);
    // In the full case the session takes 10 + 7 + 23 = 40 bytes and the token 5, so auth_size is
    // 47, then 52 with the nonce and 58 with two access entries; the outer tag and length make 60.
    std::size_t auth_size = (2 + session_size) + (2 + 3);
    if (!c.nonce.empty()) auth_size += 2 + c.nonce.size();
    for (const auto& entry : c.access_list) auth_size += 2 + entry.size();
    EXPECT_EQ(frame.size(), 2 + auth_size) << c.name;
  }
}

}  // namespace
}  // namespace stream
