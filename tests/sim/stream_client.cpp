/*
 * Gives tests a blocking websocket client on top of Beast's asynchronous reads. The constructor
 * connects, over TLS when the service uses it, and upgrades; authenticate and subscribe build
 * protobuf messages and write them with send. read returns one frame within a time limit, and
 * read_message calls it until a protobuf message turns up. Control frames arrive through a
 * callback while a read is running and are queued for read to hand out. A read that times out, or
 * a count_frames call, uses up the connection for reading.
 */
#include "tests/sim/stream_client.hpp"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <variant>

namespace sim_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

struct StreamClient::Impl {
  // Declared first and so destroyed last, because the streams below depend on it.
  asio::io_context io;
  ssl::context tls{ssl::context::tls_client};
  // Empty until the constructor puts in a plain or a TLS stream; calling with before that would
  // throw, as neither alternative is held.
  std::variant<std::monostate, websocket::stream<beast::tcp_stream>,
               websocket::stream<ssl::stream<beast::tcp_stream>>>
      ws;
  beast::flat_buffer buffer;
  // Control frames the callback recorded, oldest first.
  std::vector<StreamFrame> control;
  // Data frames held back because control frames had to be returned before them.
  std::vector<StreamFrame> pending;
  bool ended = false;   // the service closed or dropped the connection
  bool broken = false;  // a read timed out; the websocket cannot be read again

  template <typename F>
  auto with(F&& f) {
    if (auto* plain = std::get_if<1>(&ws)) return f(*plain);
    return f(std::get<2>(ws));
  }
};

StreamClient::StreamClient(const test_support::SimProcess& sim)
    : impl_(std::make_unique<Impl>()), sim_(sim) {
  tcp::socket socket(impl_->io);
  socket.connect({asio::ip::address_v4::loopback(), sim.port()});
  const std::string host = "127.0.0.1:" + std::to_string(sim.port());
  // Beast calls this only from within a read, so a Ping stays unnoticed until the test reads.
  auto on_control = [this](websocket::frame_type kind, beast::string_view payload) {
    StreamFrame frame{kind == websocket::frame_type::ping   ? StreamFrame::Kind::Ping
                      : kind == websocket::frame_type::pong ? StreamFrame::Kind::Pong
                                                            : StreamFrame::Kind::Close,
                      std::string(payload)};
    impl_->control.push_back(std::move(frame));
  };
  beast::error_code ec;
  if (sim.tls()) {
    impl_->tls.load_verify_file(sim.ca_file());
    impl_->tls.set_verify_mode(ssl::verify_peer);
    auto& ws = impl_->ws.emplace<2>(beast::tcp_stream(std::move(socket)), impl_->tls);
    // The chain check alone would accept any certificate of this authority; this also demands one
    // issued for the address.
    ws.next_layer().set_verify_callback(ssl::host_name_verification("127.0.0.1"));
    ws.next_layer().handshake(ssl::stream_base::client, ec);
    // Runs only after a good TLS handshake, so ec keeps the first failure for the shared check
    // below.
    if (!ec) ws.handshake(host, "/connect?format=protobuf", ec);
    ws.control_callback(on_control);
  } else {
    auto& ws = impl_->ws.emplace<1>(beast::tcp_stream(std::move(socket)));
    ws.handshake(host, "/connect?format=protobuf", ec);
    ws.control_callback(on_control);
  }
  if (ec) throw std::runtime_error("stream handshake failed: " + ec.message());
  // Beast sends text messages by default, and protobuf bytes are not valid text.
  impl_->with([](auto& ws) { ws.binary(true); });
}

StreamClient::~StreamClient() = default;

void StreamClient::send(const vantorra::wire::ClientMessage& message) {
  const std::string bytes = message.SerializeAsString();
  impl_->with([&](auto& ws) { ws.write(asio::buffer(bytes)); });
}

void StreamClient::authenticate(const std::vector<std::string>& keys, std::string token_override) {
  const auto grant =
      nlohmann::json::parse(sim_.get("/internal/stream/auth?view=native-prototype").body);
  vantorra::wire::ClientMessage message;
  auto* auth = message.mutable_authenticate();
  auth->mutable_session_request()->set_client_name("VantorraDesktop");
  auth->mutable_session_request()->set_client_version("0.2.2");
  for (const auto& key : keys)
    auth->mutable_session_request()
        ->add_subscriptions()
        ->mutable_stream_subscription()
        ->set_resource(key);
  // An empty override means the granted token, so an empty token cannot be sent this way.
  auth->set_token(token_override.empty() ? grant.at("token").get<std::string>() : token_override);
  auth->set_nonce(grant.at("nonce").get<std::string>());
  for (const auto& item : grant.at("accessList")) auth->add_access_list(item.get<std::string>());
  send(message);
}

void StreamClient::subscribe(const std::vector<std::string>& keys, bool unsubscribe) {
  vantorra::wire::ClientMessage message;
  auto* request = unsubscribe ? message.mutable_unsubscribe() : message.mutable_subscribe();
  for (const auto& key : keys)
    request->add_subscriptions()->mutable_stream_subscription()->set_resource(key);
  send(message);
}

std::optional<StreamFrame> StreamClient::read(std::chrono::milliseconds timeout) {
  // Queued control frames go first, then held-back data, and only then the socket. Both queues are
  // still served after the connection has ended.
  if (!impl_->control.empty()) {
    StreamFrame frame = std::move(impl_->control.front());
    impl_->control.erase(impl_->control.begin());
    return frame;
  }
  if (!impl_->pending.empty()) {
    StreamFrame frame = std::move(impl_->pending.front());
    impl_->pending.erase(impl_->pending.begin());
    return frame;
  }
  if (impl_->ended || impl_->broken) return std::nullopt;
  std::optional<StreamFrame> result;
  bool done = false;
  impl_->with([&](auto& ws) {
    // The handler writes to locals of this call, so it must have run before read returns.
    ws.async_read(impl_->buffer, [&](beast::error_code ec, std::size_t) {
      done = true;
      if (ec) {
        // A cancelled read reports operation_aborted, which comes from this client's timeout and
        // says nothing about the service.
        impl_->ended = ec != asio::error::operation_aborted;
        return;
      }
      result = StreamFrame{ws.got_binary() ? StreamFrame::Kind::Binary : StreamFrame::Kind::Text,
                           beast::buffers_to_string(impl_->buffer.data())};
      // Without this the next message would be appended to this one.
      impl_->buffer.consume(impl_->buffer.size());
    });
  });
  // A context that ran out of work stays stopped, and run_for would return at once without
  // restart.
  impl_->io.restart();
  impl_->io.run_for(timeout);
  if (!done) {
    // Give up on this read: closing is the only way to cancel a websocket read.
    impl_->with([](auto& ws) { beast::get_lowest_layer(ws).cancel(); });
    impl_->io.restart();
    // Returns once the cancelled read's handler has run, while the locals it refers to still
    // exist.
    impl_->io.run();
    impl_->broken = true;
  }
  // Control frames seen during the read came before the data frame it returned.
  if (!impl_->control.empty()) {
    // If a Ping came in before the data, the data waits in pending and the nested call returns the
    // Ping at once, without a second wait. The next read then returns the data.
    if (result) impl_->pending.push_back(std::move(*result));
    return read(timeout);
  }
  return result;
}

std::optional<vantorra::wire::StreamMessage> StreamClient::read_message(
    std::chrono::milliseconds timeout) {
  // One deadline covers all skipped frames, so a steady flow of Pings cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto frame = read(left);
    // Both a timeout and a closed connection end here; ended tells them apart.
    if (!frame) return std::nullopt;
    // Text, control and one-byte binary frames are passed over without being parsed.
    if (frame->kind != StreamFrame::Kind::Binary || frame->data.size() == 1) continue;
    vantorra::wire::StreamMessage message;
    if (!message.ParseFromString(frame->data)) throw std::runtime_error("undecodable stream frame");
    return message;
  }
}

bool StreamClient::ended() const { return impl_->ended; }

std::size_t StreamClient::count_frames(std::chrono::milliseconds duration) {
  // Reads the socket directly and walks the frame headers, so that the count measures the
  // service rather than this client. (Nothing is buffered inside the websocket object: the
  // service sends nothing before the authentication this client sent last.)
  auto* plain = std::get_if<1>(&impl_->ws);
  // Below a TLS stream the socket carries encrypted records, in which no frame headers can be
  // found.
  if (!plain) throw std::runtime_error("count_frames: plain connections only");
  auto& socket = beast::get_lowest_layer(*plain).socket();
  std::vector<char> buffer(1 << 20);
  std::string header;      // bytes of a frame header split across reads
  std::uint64_t skip = 0;  // payload bytes of the current frame still to pass
  std::size_t count = 0;
  bool stop = false;
  // A std::function, so that the handler can name itself when it starts the next read. The
  // counters live outside it because a header or payload may span several reads.
  std::function<void(beast::error_code, std::size_t)> on_read = [&](beast::error_code ec,
                                                                    std::size_t n) {
    if (ec || stop) return;
    std::size_t i = 0;
    while (i < n) {
      // Jumps over as much payload as this read holds; the remainder carries over to the next.
      if (skip > 0) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(skip, n - i));
        skip -= take;
        i += take;
        continue;
      }
      header.push_back(buffer[i++]);
      if (header.size() < 2) continue;
      const std::uint8_t length = static_cast<std::uint8_t>(header[1]) & 0x7f;
      // A length of 126 means two more length bytes and 127 means eight, giving headers of 4 and
      // 10 bytes. Server frames are unmasked, so no key follows. The header 82 7e 01 00 announces
      // 0x0100 = 256 bytes.
      const std::size_t need = length == 126 ? 4 : length == 127 ? 10 : 2;
      if (header.size() < need) continue;
      std::uint64_t size = length;
      if (length >= 126) {
        size = 0;
        for (std::size_t k = 2; k < need; ++k)
          size = (size << 8) | static_cast<std::uint8_t>(header[k]);
      }
      // Only opcode 2 counts, so a message split into continuation frames counts once. It is
      // counted at its header, even if time runs out within its payload.
      if ((static_cast<std::uint8_t>(header[0]) & 0x0f) == 2) ++count;
      header.clear();
      skip = size;
    }
    socket.async_read_some(asio::buffer(buffer), on_read);
  };
  socket.async_read_some(asio::buffer(buffer), on_read);
  impl_->io.restart();
  impl_->io.run_for(duration);
  // Keeps a read that completes just before the cancel from starting another one, so that the
  // final run can finish.
  stop = true;
  socket.cancel();
  impl_->io.restart();
  impl_->io.run();
  // The socket may now stand in the middle of a frame, where the websocket object could not pick
  // up.
  impl_->broken = true;
  return count;
}

}  // namespace sim_test
