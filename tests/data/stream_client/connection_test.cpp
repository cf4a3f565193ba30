// The websocket alone against the local service: verified TLS, control frames as messages,
// sends after the end; and the message size limit against a peer of its own.
#include "data/stream/connection.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <future>

#include "tests/data/stream_client/harness.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/run_task.hpp"

namespace stream::test {
namespace {

// Opens and closes again: the error of opening, if any.
boost::asio::awaitable<boost::system::error_code> open(std::string url) {
  auto connecting = connection::connect(url);
  auto opened = co_await std::move(connecting);
  if (!opened) co_return opened.error();
  (*opened)->close();
  co_return boost::system::error_code{};
}

TEST(StreamConnection, SecureConnectionsVerifyThePeer) {
  auto sim = start_service({"--tls"});
  point_at(*sim);
  auto error = test_support::run(open(sim->stream_url()));
  EXPECT_FALSE(error) << error.message();

  data::environment::set_transport({});
  error = test_support::run(open(sim->stream_url()));
  EXPECT_NE(error.message().find("certificate verify failed"), std::string::npos)
      << error.message();

  // The plain scheme does not reach a TLS service, and other schemes are not websockets.
  EXPECT_TRUE(
      test_support::run(open("ws://127.0.0.1:" + std::to_string(sim->port()) + "/connect")));
  EXPECT_TRUE(
      test_support::run(open("http://127.0.0.1:" + std::to_string(sim->port()) + "/connect")));
  // Without TLS the authentication would travel in the clear: plain only on this machine.
  EXPECT_EQ(test_support::run(open("ws://192.0.2.1:" + std::to_string(sim->port()) + "/connect")),
            boost::asio::error::operation_not_supported);
}

// The peer is named by the certificate's subjectAltName, never by its common name alone: for a
// host name and an address literal alike, the same rule REST requests follow.
TEST(StreamConnection, OnlyTheSubjectAltNameNamesThePeer) {
  struct Row {
    std::string host;
    bool common_name_only;
    bool opens;
  };
  const Row rows[] = {{"127.0.0.1", false, true},
                      {"localhost", false, true},
                      {"127.0.0.1", true, false},
                      {"localhost", true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.host + (row.common_name_only ? ", common name only" : ", alt names"));
    std::vector<std::string> args{"--tls"};
    if (row.common_name_only) args.insert(args.end(), {"--tls-common-name-only", row.host});
    auto sim = start_service(args);
    point_at(*sim);
    const std::string url =
        "wss://" + row.host + ":" + std::to_string(sim->port()) + "/connect?format=protobuf";
    const auto error = test_support::run(open(url));
    EXPECT_EQ(!error, row.opens) << error.message();
    // (The test's own reader of the service's records trusts only its alt names too.)
    if (row.opens) {
      EXPECT_EQ(requests(*sim, "/connect").size(), 1u);
    }
  }
  data::environment::set_transport({});
}

// Keeps what the connection delivers.
struct Recorder final : connection::Reader {
  std::vector<WebsocketMessage::Kind> kinds;
  bool closed = false;
  void message(WebsocketMessage::Kind kind, std::span<const std::uint8_t>) override {
    kinds.push_back(kind);
  }
  void ended(boost::system::error_code) override { closed = true; }
  bool wants_more() const override { return true; }
};

boost::asio::awaitable<std::vector<WebsocketMessage::Kind>> ping_then_close(std::string url) {
  auto connecting = connection::connect(url);
  auto opened = co_await std::move(connecting);
  if (!opened) co_return std::vector<WebsocketMessage::Kind>{};
  auto connection = *opened;
  Recorder recorder;
  connection->start(recorder);
  std::vector<std::uint8_t> nothing{0x22, 0x00};  // an empty authentication: refused, but answered
  auto sending = connection->send(nothing);
  co_await std::move(sending);
  auto executor = co_await boost::asio::this_coro::executor;
  boost::asio::steady_timer timer(executor);
  for (int i = 0; i < 100 && recorder.kinds.size() < 2; ++i) {
    timer.expires_after(std::chrono::milliseconds(20));
    auto waiting = timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    co_await std::move(waiting);
  }
  connection->close();
  auto late = connection->send(nothing);
  const bool late_failed = static_cast<bool>(co_await std::move(late));
  auto kinds = recorder.kinds;
  if (!late_failed) kinds.clear();
  co_return kinds;
}

TEST(StreamConnection, ControlFramesArriveAsMessagesAndSendsAfterTheEndFail) {
  auto sim = start_service({"--fault", R"({"stream":{"malformed":"ping","malformed_after":0}})"});
  point_at(*sim);
  // The malformed ping comes first, then the answer; and a send after closing failed.
  auto kinds = test_support::run(ping_then_close(sim->stream_url()));
  EXPECT_EQ(kinds, (std::vector<WebsocketMessage::Kind>{WebsocketMessage::Kind::Ping,
                                                        WebsocketMessage::Kind::Binary}));
}

}  // namespace
}  // namespace stream::test

namespace stream::test {
namespace {

TEST(StreamConnection, AnOpeningThatStallsFailsAtTheConnectLimit) {
  // A peer that accepts the connection, reads the handshake request and never answers it.
  boost::asio::io_context peer;
  boost::asio::ip::tcp::acceptor acceptor(peer, {boost::asio::ip::make_address("127.0.0.1"), 0});
  boost::asio::ip::tcp::socket accepted(peer);
  boost::asio::streambuf request;
  std::atomic<bool> requested = false;
  acceptor.async_accept(accepted, [&](boost::system::error_code error) {
    if (error) return;
    boost::asio::async_read_until(
        accepted, request, "\r\n\r\n",
        [&](boost::system::error_code, std::size_t) { requested = true; });
  });
  std::thread serving([&] { peer.run(); });

  data::environment::Transport transport;
  transport.connect_timeout = std::chrono::milliseconds(2000);
  data::environment::set_transport(transport);
  auto opening = std::async(std::launch::async, [&] {
    return test_support::run(
        open("ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/"));
  });
  // The opening waits for the answer while the limit is still far...
  ASSERT_TRUE(test_support::eventually(5000ms, [&] { return requested.load(); }));
  EXPECT_EQ(opening.wait_for(0ms), std::future_status::timeout);
  // ...and the limit ends it.
  ASSERT_EQ(opening.wait_for(10'000ms), std::future_status::ready);
  EXPECT_TRUE(opening.get());
  serving.join();
  data::environment::set_transport({});
}

}  // namespace
}  // namespace stream::test

namespace stream::test {
namespace {

// A websocket peer that sends one binary message of a given size and then holds the connection.
class LargeMessagePeer {
 public:
  explicit LargeMessagePeer(std::size_t size)
      : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}),
        thread_([this, size] { serve(size); }) {}
  ~LargeMessagePeer() {
    // Unblocks an accept that never came, a write the client stopped reading, or the wait for
    // its close.
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    ::shutdown(socket_fd_.load(), SHUT_RDWR);
    thread_.join();
  }
  std::string url() const {
    return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/";
  }

 private:
  void serve(std::size_t size) {
    boost::system::error_code error;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> socket(acceptor_.accept(error));
    if (error) return;
    socket_fd_ = socket.next_layer().native_handle();
    socket.accept(error);
    if (error) return;
    socket.binary(true);
    socket.write(boost::asio::buffer(std::vector<std::uint8_t>(size, 0x5a)), error);
    boost::beast::flat_buffer ignored;
    if (!error) socket.read(ignored, error);
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::atomic<int> socket_fd_{-1};
  std::thread thread_;
};

// The size of the first message, or nothing when the connection ended first.
struct FirstMessage final : connection::Reader {
  std::optional<std::size_t> size;
  bool ended_first = false;
  void message(WebsocketMessage::Kind, std::span<const std::uint8_t> payload) override {
    if (!size && !ended_first) size = payload.size();
  }
  void ended(boost::system::error_code) override { ended_first = !size; }
  bool wants_more() const override { return true; }
};

boost::asio::awaitable<std::optional<std::size_t>> first_message_size(std::string url) {
  auto connecting = connection::connect(url);
  auto opened = co_await std::move(connecting);
  if (!opened) co_return std::nullopt;
  FirstMessage reader;
  (*opened)->start(reader);
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  for (int i = 0; i < 500 && !reader.size && !reader.ended_first; ++i) {
    timer.expires_after(std::chrono::milliseconds(20));
    auto waiting = timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    co_await std::move(waiting);
  }
  (*opened)->close();
  co_return reader.size;
}

TEST(StreamConnection, MessagesUpToTheLimitArriveAndLargerOnesEndTheConnection) {
  data::environment::set_transport({});
  struct Row {
    const char* name;
    std::size_t size;
    bool delivered;
  };
  for (const Row& row : {Row{"just under the limit", connection::kMessageLimit - 16, true},
                         Row{"over the limit", connection::kMessageLimit + 1, false}}) {
    SCOPED_TRACE(row.name);
    LargeMessagePeer peer(row.size);
    auto size = test_support::run(first_message_size(peer.url()));
    if (row.delivered) {
      EXPECT_EQ(size, row.size);
    } else {
      EXPECT_EQ(size, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace stream::test
