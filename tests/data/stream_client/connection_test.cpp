// The websocket alone against the local service: verified TLS, control frames as messages,
// and sends after the end.
#include <gtest/gtest.h>

#include "data/stream/connection.hpp"
#include "tests/data/stream_client/harness.hpp"
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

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
  EXPECT_NE(error.message().find("certificate verify failed"), std::string::npos) << error.message();

  // The plain scheme does not reach a TLS service, and other schemes are not websockets.
  EXPECT_TRUE(test_support::run(open("ws://127.0.0.1:" + std::to_string(sim->port()) + "/connect")));
  EXPECT_TRUE(test_support::run(open("http://127.0.0.1:" + std::to_string(sim->port()) + "/connect")));
}

boost::asio::awaitable<std::vector<ReadResult>> ping_then_close(std::string url) {
  auto connecting = connection::connect(url);
  auto opened = co_await std::move(connecting);
  std::vector<ReadResult> results;
  if (!opened) co_return results;
  auto connection = *opened;
  std::vector<std::uint8_t> nothing{0x22, 0x00};  // an empty authentication: refused, but answered
  auto sending = connection->send(nothing);
  co_await std::move(sending);
  auto executor = co_await boost::asio::this_coro::executor;
  boost::asio::steady_timer timer(executor);
  for (int i = 0; i < 100 && results.size() < 2; ++i) {
    while (auto result = connection->take()) results.push_back(std::move(*result));
    timer.expires_after(std::chrono::milliseconds(20));
    auto waiting = timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    co_await std::move(waiting);
  }
  connection->close();
  auto late = connection->send(nothing);
  if (co_await std::move(late)) results.push_back(std::unexpected(boost::asio::error::not_connected));
  co_return results;
}

TEST(StreamConnection, ControlFramesArriveAsMessagesAndSendsAfterTheEndFail) {
  auto sim = start_service({"--fault", R"({"stream":{"malformed":"ping","malformed_after":0}})"});
  point_at(*sim);
  auto results = test_support::run(ping_then_close(sim->stream_url()));
  ASSERT_GE(results.size(), 2u);
  bool ping = false;
  for (const auto& result : results)
    if (result) ping = ping || result->kind == WebsocketMessage::Kind::Ping;
  EXPECT_TRUE(ping);
  // The last entry records that a send on the closed connection failed.
  ASSERT_FALSE(results.back());
}

}  // namespace
}  // namespace stream::test
