/*
 * Accepts connections on the loopback address and serves HTTP on them, with or without TLS, one
 * coroutine per connection. start_server binds the port and spawns accept_loop, which gives each
 * admitted socket a slot in the connection table and spawns serve. That leads, after a handshake
 * if TLS is set up, to serve_http, which answers requests in turn until the connection ends or
 * goes to serve_stream as a websocket. The coroutines hold the ServerContext by reference, so it
 * must outlive them. A slot's closing callback refers to one stream object, so it has to be
 * replaced or cleared whenever that stream is moved.
 */
#include "sim/http_server.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>

#include "sim/stream_session.hpp"

namespace sim {
namespace {

// A longer body makes the read fail, and refusal_of turns that into a 413.
constexpr std::size_t kBodyLimit = std::size_t{8} * 1024 * 1024;
// A whole request must come within this, the first on a connection as every later one: a
// connection that asks for nothing holds a place for nothing.
constexpr auto kRequestTimeout = std::chrono::seconds(10);
constexpr auto kWriteTimeout = std::chrono::seconds(30);
// Files kept free for everything but connections (the listener, logs, settings, TLS files).
constexpr std::size_t kReservedFiles = 32;

// The reply to a request that cannot be read: anything in HTTP's own error category but a
// connection that simply ended.
std::optional<http::status> refusal_of(const beast::error_code& ec) {
  // This error and the two on the next line belong to HTTP's category as well, so they must be
  // picked out before the category test turns the rest into a 400.
  if (ec == http::error::body_limit) return http::status::payload_too_large;
  if (ec == http::error::end_of_stream || ec == http::error::partial_message) return std::nullopt;
  // bad_target only serves to name the category. Socket errors and timeouts lie in other
  // categories and get no reply.
  if (ec.category() == http::make_error_code(http::error::bad_target).category())
    return http::status::bad_request;
  return std::nullopt;
}

// Copies instead of moving, because serve_http still needs the head for the upgrade check, the
// version and keep-alive.
HttpRequest to_request(const HttpHead& head) {
  HttpRequest request;
  request.method = std::string(head.method_string());
  request.target = std::string(head.target());
  for (const auto& field : head)
    request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  request.body = head.body();
  return request;
}

http::response<http::string_body> to_response(HttpResponse reply, unsigned version,
                                              bool keep_alive) {
  http::response<http::string_body> response{static_cast<http::status>(reply.status), version};
  response.set(http::field::server, "vantorra-sim");
  // insert adds a field without replacing one of the same name, so repeated headers survive.
  for (const auto& [name, value] : reply.headers) response.insert(name, value);
  response.body() = std::move(reply.body);
  response.keep_alive(keep_alive);
  // prepare_payload works out Content-Length from the body, so the body has to be in place by now.
  // A chunked reply declares no length.
  if (reply.chunked)
    response.chunked(true);
  else
    response.prepare_payload();
  return response;
}

// Errors go into `ec` and are dropped, so a socket that the peer has already closed does not
// throw.
void close_stream(PlainStream& stream) {
  beast::error_code ec;
  stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  stream.socket().close(ec);
}
// Goes straight to the socket without TLS's closing exchange, so there is no waiting for the peer.
void close_stream(TlsStream& stream) { close_stream(stream.next_layer()); }

// Takes the stream by value so that it lives in this coroutine's frame for as long as reads,
// writes and the closing callback refer to it.
template <typename Stream>
asio::awaitable<void> serve_http(Stream stream, ServerContext& context, ConnectionSlot& slot) {
  // Closing the socket through this callback makes a pending read fail, which ends the loop below.
  slot.on_close([&stream] { close_stream(stream); });
  // Kept across requests: one read may also bring in the start of the next request, which a fresh
  // buffer would lose.
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    beast::get_lowest_layer(stream).expires_after(kRequestTimeout);
    auto [read_error, read_size] = co_await http::async_read(stream, buffer, parser, use_tuple);
    if (read_error) {
      if (auto status = refusal_of(read_error)) {
        // The request's own version may be unread, so the reply says 11, Beast's form of HTTP/1.1.
        // The connection cannot go on, as the start of the next request is unknown.
        auto response = to_response(
            HttpResponse::text(static_cast<int>(*status), "cannot read the request"), 11, false);
        beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(5));
        co_await http::async_write(stream, response, use_tuple);
      }
      break;
    }
    slot.touch();
    HttpHead head = parser.release();
    HttpRequest request = to_request(head);

    if (websocket::is_upgrade(head) && request.path() == "/connect") {
      // An upgrade does not pass through service.handle, so it is recorded here, before the
      // refusal, and refused attempts are recorded too.
      context.service.record_request(request);
      if (context.service.faults().stream.refuse || !context.hub) {
        auto response =
            to_response(HttpResponse::text(503, "stream unavailable"), head.version(), false);
        co_await http::async_write(stream, response, use_tuple);
        break;
      }
      // The deadline set for reading the request would otherwise still apply to the long-lived
      // session.
      beast::get_lowest_layer(stream).expires_never();
      slot.on_close(nullptr);  // the stream session, which takes the socket, closes it from now
      slot.become(ConnectionTable::Standing::Stream);
      co_await serve_stream(websocket::stream<Stream>(std::move(stream)), std::move(head),
                            *context.hub, slot);
      // Leaves without close_stream, since the stream has been moved from and no longer owns the
      // socket.
      co_return;
    }

    HttpResponse reply = context.service.handle(request);
    if (reply.delay_ms > 0) {
      // Only this coroutine waits; other connections are served meanwhile.
      asio::steady_timer timer(co_await asio::this_coro::executor,
                               std::chrono::milliseconds(reply.delay_ms));
      co_await timer.async_wait(use_tuple);
    }
    if (reply.delivery == Delivery::Stall) {
      // Never answer; wait for the client to give up and close.
      beast::get_lowest_layer(stream).expires_never();
      // Bytes that arrive are thrown away. The reading is there to notice when the client closes.
      char byte;
      for (;;) {
        auto [ec, n] = co_await beast::get_lowest_layer(stream).async_read_some(
            asio::buffer(&byte, 1), use_tuple);
        if (ec) break;
      }
      break;
    }
    // Read out now because the next line moves from `reply`.
    const Delivery delivery = reply.delivery;
    auto response = to_response(std::move(reply), head.version(), head.keep_alive());
    beast::get_lowest_layer(stream).expires_after(kWriteTimeout);
    if (delivery == Delivery::DropAfterHead || delivery == Delivery::DropMidBody) {
      // The serializer allows the head to be sent by itself. Unless the reply is chunked, that
      // head declares the full length, so the client sees a body cut short: for 1001 bytes,
      // DropMidBody sends 500.
      http::response_serializer<http::string_body> serializer(response);
      auto [ec, n] = co_await http::async_write_header(stream, serializer, use_tuple);
      const std::string& body = response.body();
      if (!ec && delivery == Delivery::DropMidBody && !body.empty())
        co_await asio::async_write(stream, asio::buffer(body.data(), body.size() / 2), use_tuple);
      break;
    }
    auto [write_error, written] = co_await http::async_write(stream, response, use_tuple);
    if (write_error || !head.keep_alive()) break;
  }
  close_stream(stream);
}

asio::awaitable<void> serve_tls(PlainStream plain, ServerContext& context, ConnectionSlot& slot) {
  TlsStream stream(std::move(plain), *context.tls);
  slot.on_close([&stream] { close_stream(stream); });
  beast::get_lowest_layer(stream).expires_after(kRequestTimeout);
  auto [ec] = co_await stream.async_handshake(ssl::stream_base::server, use_tuple);
  if (ec) co_return;
  // The first statement of serve_http replaces the callback set above, which would otherwise refer
  // to a stream that has been moved from.
  co_await serve_http(std::move(stream), context, slot);
}

// Runs when a spawned coroutine ends; a null pointer means it ended normally. An exception is
// logged here and affects no other connection.
void report(std::exception_ptr error) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::cerr << "vantorra-sim: connection failed: " << e.what() << '\n';
  }
}

// Owns the slot, which therefore lasts exactly as long as this coroutine, however it ends; the
// functions it awaits only borrow it.
asio::awaitable<void> serve(PlainStream stream, ServerContext& context,
                            std::unique_ptr<ConnectionSlot> slot) {
  if (context.tls)
    co_await serve_tls(std::move(stream), context, *slot);
  else
    co_await serve_http(std::move(stream), context, *slot);
}

// Connections past the limit that find no idle one to replace get a short 503 and are closed at
// once: the reply fits any socket buffer, so it is written without waiting.
void refuse(tcp::socket& socket) {
  // Content-Length has to be kept equal to the length of the text, here 20 characters.
  static constexpr std::string_view kReply =
      "HTTP/1.1 503 Service Unavailable\r\nServer: vantorra-sim\r\nContent-Type: text/plain\r\n"
      "Content-Length: 20\r\nConnection: close\r\n\r\ntoo many connections";
  beast::error_code ignored;
  socket.non_blocking(true, ignored);
  socket.write_some(asio::buffer(kReply), ignored);
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
}

// Takes the smaller of the configured maximum and what the open-file limit leaves: with 1024 files
// that is at most 1024 - 32 = 992. At 32 files or fewer the result is 1, as the unsigned
// subtraction would give zero or wrap.
std::size_t connection_limit(const Options& options) {
  rlimit files{};
  std::size_t limit = static_cast<std::size_t>(options.max_connections);
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    limit = std::min(limit, files.rlim_cur > kReservedFiles ? files.rlim_cur - kReservedFiles : 1);
  return limit;
}

// Takes every connection waiting in the backlog each time the listener is ready, so that new
// connections do not wait a scheduler round each behind busy ones. When accepting fails (out of
// files, for instance) it waits before trying again instead of spinning.
asio::awaitable<void> accept_loop(tcp::acceptor acceptor, ServerContext& context) {
  auto executor = co_await asio::this_coro::executor;
  context.connections.set_places(connection_limit(context.service.options()));
  asio::steady_timer pause(executor);
  auto backoff = std::chrono::milliseconds(5);
  beast::error_code ignored;
  // Without this the inner loop's accept would block the thread once the backlog is empty, instead
  // of returning would_block.
  acceptor.non_blocking(true, ignored);
  for (;;) {
    auto [ready] = co_await acceptor.async_wait(tcp::acceptor::wait_read, use_tuple);
    if (ready == asio::error::operation_aborted) co_return;
    for (;;) {
      beast::error_code ec;
      tcp::socket socket = acceptor.accept(ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) break;
      if (ec == asio::error::operation_aborted) co_return;
      if (ec) {
        // The waits grow 5, 10, 20 and so on to 640 and then stay at 1000 ms; the next accepted
        // connection sets them back to 5.
        pause.expires_after(backoff);
        co_await pause.async_wait(use_tuple);
        backoff = std::min(backoff * 2, std::chrono::milliseconds(1000));
        break;
      }
      backoff = std::chrono::milliseconds(5);
      if (!context.connections.make_room()) {
        refuse(socket);
        continue;
      }
      socket.set_option(tcp::no_delay(true), ignored);
      // Counted from now, before the connection's service starts.
      auto slot = std::make_unique<ConnectionSlot>(context.connections);
      asio::co_spawn(executor, serve(PlainStream(std::move(socket)), context, std::move(slot)),
                     report);
    }
  }
}

}  // namespace

// With port 0 the system picks a free port, so callers should use the returned number rather than
// the one they passed.
std::expected<std::uint16_t, std::string> start_server(asio::io_context& io, ServerContext& context,
                                                       std::uint16_t port) {
  beast::error_code ec;
  tcp::acceptor acceptor(io);
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  acceptor.open(endpoint.protocol(), ec);
  // Each step runs only if the ones before succeeded, so `ec` keeps the first error. Reusing the
  // address lets a restarted service bind while connections of the previous run are still in
  // TIME_WAIT.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    return std::unexpected("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                           ec.message());
  // Has to be read before the acceptor is moved into the coroutine.
  const std::uint16_t bound = acceptor.local_endpoint().port();
  // Accepting begins once `io` runs. The socket is already listening, so clients that connect
  // earlier wait in the backlog.
  asio::co_spawn(io, accept_loop(std::move(acceptor), context), report);
  return bound;
}

}  // namespace sim
