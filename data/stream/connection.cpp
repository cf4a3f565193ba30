#include "data/stream/connection.hpp"

#include <openssl/ssl.h>

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/url/parse.hpp>
#include <string>

#include "data/environment.hpp"
#include "data/peer_name.hpp"
#include "data/stream/frame_reader.hpp"

namespace stream::connection {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using boost::system::error_code;
using tcp = asio::ip::tcp;

constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
// One socket read takes up to this much: hundreds of messages under load.
constexpr std::size_t kReadSize = std::size_t{256} * 1024;

using PlainSocket = websocket::stream<tcp::socket>;
using TlsSocket = websocket::stream<ssl::stream<tcp::socket>>;

// The websocket and its read loop. The loop holds a reference, so the socket outlives its owner
// until the read has ended.
template <class Socket>
class WebsocketConnection final : public std::enable_shared_from_this<WebsocketConnection<Socket>> {
 public:
  template <class... Args>
  explicit WebsocketConnection(std::unique_ptr<ssl::context> tls, Args&&... args)
      : tls_(std::move(tls)), socket_(std::forward<Args>(args)...), room_(socket_.get_executor()) {}

  // Closing cancels a timer and closes the socket, reporting into an error code: only a timer's
  // cancel could throw, on a failure of the system itself, and ending the program then is right.
  ~WebsocketConnection() { close(); }  // NOLINT(bugprone-exception-escape)

  Socket& socket() { return socket_; }

  // Every frame, control frames included, is a message to the reader.
  void start(Reader& reader) {
    reader_ = &reader;
    asio::co_spawn(socket_.get_executor(), read_loop(this->shared_from_this()), asio::detached);
  }

  void resume() { room_.cancel(); }

  // A peer that stops reading cannot hold a send for ever: past the limit the connection is
  // closed, the send fails and the read reports the end.
  asio::awaitable<error_code> send(std::span<const std::uint8_t> bytes) {
    if (!socket_.is_open() || closed_) co_return asio::error::not_connected;
    asio::steady_timer limit(socket_.get_executor(), kSendLimit);
    limit.async_wait([weak = this->weak_from_this()](error_code error) {
      if (auto self = weak.lock(); self && !error) self->close();
    });
    auto writing = socket_.async_write(asio::buffer(bytes.data(), bytes.size()), kTuple);
    auto [error, written] = co_await std::move(writing);
    co_return error;
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    reader_ = nullptr;
    room_.cancel();
    error_code ignored;
    beast::get_lowest_layer(socket_).close(ignored);
  }

 private:
  // The websocket layer did the handshake; the frames are read here, from the layer below it,
  // in large reads (see FrameReader). The server sends nothing before it has our authentication,
  // so the handshake left no frame bytes behind in the websocket layer.
  static asio::awaitable<void> read_loop(std::shared_ptr<WebsocketConnection> self) {
    FrameReader frames(kReadSize, kMessageLimit);
    for (;;) {
      for (;;) {
        if (self->closed_) co_return;
        if (!self->reader_->wants_more()) {
          self->room_.expires_at(asio::steady_timer::time_point::max());
          auto waiting = self->room_.async_wait(kTuple);
          co_await std::move(waiting);
          continue;
        }
        auto message = frames.next();
        if (!message) co_return self->end(message.error());
        if (!*message) break;
        self->reader_->message((*message)->kind, (*message)->payload);
        if (self->closed_) co_return;
        if ((*message)->kind == WebsocketMessage::Kind::Ping)
          self->answer_ping((*message)->payload);
        if ((*message)->kind == WebsocketMessage::Kind::Close) {
          self->answer_close();
          co_return self->end(websocket::error::closed);
        }
      }
      const auto space = frames.space();
      auto reading = self->socket_.next_layer().async_read_some(
          asio::buffer(space.data(), space.size()), kTuple);
      auto [error, size] = co_await std::move(reading);
      if (self->closed_) co_return;
      if (error) co_return self->end(error);
      frames.received(size);
      self->reader_->received();
    }
  }

  void end(error_code error) {
    if (!closed_ && reader_) reader_->ended(error);
  }

  // The websocket layer answers a ping while no other answer is on its way; a peer that pings
  // faster than that gets fewer answers.
  void answer_ping(std::span<const std::uint8_t> payload) {
    if (answering_ping_) return;
    answering_ping_ = true;
    websocket::ping_data data(reinterpret_cast<const char*>(payload.data()), payload.size());
    socket_.async_pong(
        data, [self = this->shared_from_this()](error_code) { self->answering_ping_ = false; });
  }

  // The peer closes: its close frame is answered before the connection ends.
  void answer_close() {
    socket_.async_close(websocket::close_code::normal,
                        [self = this->shared_from_this()](error_code) {});
  }

  std::unique_ptr<ssl::context> tls_;  // outlives the socket that uses it
  Socket socket_;
  asio::steady_timer room_;  // wakes a paused read
  Reader* reader_ = nullptr;
  bool closed_ = false;
  bool answering_ping_ = false;
};

// What the owner holds: dropping it closes the socket, which ends the read loop and with it the
// loop's own reference.
template <class Socket>
class OwnedConnection final : public Connection {
 public:
  explicit OwnedConnection(std::shared_ptr<WebsocketConnection<Socket>> inner)
      : inner_(std::move(inner)) {}
  // As the connection's own destructor: closing throws only on a failure of the system itself.
  ~OwnedConnection() override { inner_->close(); }  // NOLINT(bugprone-exception-escape)

  asio::awaitable<error_code> send(std::span<const std::uint8_t> bytes) override {
    auto inner = inner_;  // alive until the write has finished
    auto sending = inner->send(bytes);
    co_return co_await std::move(sending);
  }
  void start(Reader& reader) override { inner_->start(reader); }
  void resume() override { inner_->resume(); }
  void close() override { inner_->close(); }

 private:
  std::shared_ptr<WebsocketConnection<Socket>> inner_;
};

// The client context: the system's authorities plus the configured extra one, the peer verified
// for `host` by the rule REST requests use too.
std::expected<std::unique_ptr<ssl::context>, error_code> client_context(const std::string& host) {
  auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
  error_code error;
  context->set_default_verify_paths(error);
  if (error) return std::unexpected(error);
  const std::string extra = data::environment::transport().extra_ca_file;
  if (!extra.empty()) {
    context->load_verify_file(extra, error);
    if (error) return std::unexpected(error);
  }
  context->set_verify_mode(ssl::verify_peer, error);
  if (error) return std::unexpected(error);
  if (!data::tls::require_peer_name(context->native_handle(), host))
    return std::unexpected(asio::error::invalid_argument);
  return context;
}

bool loopback(const boost::urls::url_view& url) {
  switch (url.host_type()) {
    case boost::urls::host_type::ipv4:
      return url.host_ipv4_address().to_bytes()[0] == 127;
    case boost::urls::host_type::ipv6:
      return url.host_ipv6_address().is_loopback();
    case boost::urls::host_type::name:
      return url.host_address() == "localhost";
    default:
      return false;
  }
}

template <class Socket>
void prepare(Socket& socket, std::chrono::milliseconds handshake_timeout) {
  // No keep-alive pings of our own, and no User-Agent: the handshake carries only what it needs.
  socket.set_option(
      websocket::stream_base::timeout{handshake_timeout, websocket::stream_base::none(), false});
  socket.set_option(websocket::stream_base::decorator(
      [](websocket::request_type& request) { request.erase(beast::http::field::user_agent); }));
  socket.read_message_max(kMessageLimit);
  socket.binary(true);
}

// The name lookup, TCP, TLS when the socket has it, then the websocket handshake.
template <class Socket>
asio::awaitable<error_code> open(Socket& socket, const boost::urls::url_view& url,
                                 const std::string& port, std::chrono::milliseconds timeout) {
  // The whole opening has one limit: when it passes, the lookup is abandoned or the socket is
  // closed under whatever step is running, and that step fails.
  auto& layer = beast::get_lowest_layer(socket);
  tcp::resolver resolver(layer.get_executor());
  asio::steady_timer limit(layer.get_executor(), timeout);
  limit.async_wait([&layer, &resolver](error_code error) {
    if (error) return;
    resolver.cancel();
    layer.close(error);
  });
  auto resolving = resolver.async_resolve(std::string(url.host_address()), port, kTuple);
  auto [resolve_error, endpoints] = co_await std::move(resolving);
  if (resolve_error) co_return resolve_error;
  auto connecting = asio::async_connect(layer, endpoints, kTuple);
  auto [connect_error, endpoint] = co_await std::move(connecting);
  if (connect_error) co_return connect_error;
  if constexpr (std::is_same_v<Socket, TlsSocket>) {
    auto& tls = socket.next_layer();
    // The server name goes out for host names only; an address literal is not a name.
    if (url.host_type() == boost::urls::host_type::name &&
        !SSL_set_tlsext_host_name(tls.native_handle(), std::string(url.host_address()).c_str()))
      co_return error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category());
    auto securing = tls.async_handshake(ssl::stream_base::client, kTuple);
    auto [tls_error] = co_await std::move(securing);
    if (tls_error) co_return tls_error;
  }
  prepare(socket, timeout);
  const std::string host(url.has_port() ? url.encoded_host_and_port() : url.encoded_host());
  std::string target(url.encoded_target());
  if (target.empty()) target = "/";
  auto handshaking = socket.async_handshake(host, target, kTuple);
  auto [handshake_error] = co_await std::move(handshaking);
  co_return handshake_error;
}

}  // namespace

asio::awaitable<std::expected<std::shared_ptr<Connection>, error_code>> connect(
    std::string_view text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) co_return std::unexpected(parsed.error());
  const boost::urls::url_view& url = *parsed;
  const bool secure = url.scheme() == "wss";
  if (!secure && url.scheme() != "ws")
    co_return std::unexpected(asio::error::operation_not_supported);
  // Without TLS the token would cross the network in the clear: plain only on this machine.
  if (!secure && !loopback(url)) co_return std::unexpected(asio::error::operation_not_supported);
  const std::string port = url.has_port() ? std::string(url.port()) : (secure ? "443" : "80");
  const auto timeout = data::environment::transport().connect_timeout;
  auto executor = co_await asio::this_coro::executor;

  if (!secure) {
    auto connection = std::make_shared<WebsocketConnection<PlainSocket>>(nullptr, executor);
    auto opening = open(connection->socket(), url, port, timeout);
    if (auto error = co_await std::move(opening)) co_return std::unexpected(error);
    co_return std::make_shared<OwnedConnection<PlainSocket>>(std::move(connection));
  }
  auto context = client_context(url.host_address());
  if (!context) co_return std::unexpected(context.error());
  ssl::context& tls = **context;
  auto connection =
      std::make_shared<WebsocketConnection<TlsSocket>>(std::move(*context), executor, tls);
  auto opening = open(connection->socket(), url, port, timeout);
  if (auto error = co_await std::move(opening)) co_return std::unexpected(error);
  co_return std::make_shared<OwnedConnection<TlsSocket>>(std::move(connection));
}

}  // namespace stream::connection
