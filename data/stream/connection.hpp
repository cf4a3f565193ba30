#pragma once
// The stream's websocket, secure ("wss") or, for a local service, plain ("ws"). Once started it
// keeps one read running and hands every message of every kind (ping, pong and close frames
// included, which the websocket layer answers by itself) to its reader as it arrives, in order,
// then the error that ends the connection. The reader decides when reading pauses, so a consumer
// that falls behind slows the peer down instead of growing memory.
#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string_view>

#include "data/stream/event.hpp"

namespace stream::connection {

// A message larger than this ends the connection. It bounds what a hostile peer can make us
// hold (a frame grows many times over when decoded), far above any frame the service sends: a
// limit that a legitimate frame could reach would turn it into an endless reconnection.
inline constexpr std::size_t kMessageLimit = std::size_t{32} * 1024 * 1024;
// The longest a send may take before the connection is given up.
inline constexpr std::chrono::seconds kSendLimit{15};

// Where the read loop delivers, synchronously and on the connection's executor.
class Reader {
 public:
  virtual ~Reader() = default;
  // Bytes came in: the messages delivered until the next call arrived together, now.
  virtual void received() {}
  // One message; the payload is valid during the call only.
  virtual void message(WebsocketMessage::Kind kind, std::span<const std::uint8_t> payload) = 0;
  // The error that ended the connection; the last call.
  virtual void ended(boost::system::error_code error) = 0;
  // Whether to read on; when false, reading waits for Connection::resume.
  virtual bool wants_more() const = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;

  // Sends `bytes` as one binary message and waits until it is written; the error of the step
  // that failed. Sends are awaited one at a time.
  virtual boost::asio::awaitable<boost::system::error_code> send(
      std::span<const std::uint8_t> bytes) = 0;

  // Starts the read loop, delivering to `reader` until the connection ends or is closed. The
  // reader must outlive the connection's reading (closing ends it at once).
  virtual void start(Reader& reader) = 0;
  // Reading paused because the reader wanted no more: look again.
  virtual void resume() = 0;

  // Closes the socket at once; nothing more is delivered. Dropping the connection closes it too.
  virtual void close() = 0;
};

// Opens TCP, then TLS for "wss" (peer certificate and host name verified, server name sent),
// then the websocket handshake with no headers beyond those it needs. Runs on, and keeps its
// read on, the executor of the awaiting task.
boost::asio::awaitable<std::expected<std::shared_ptr<Connection>, boost::system::error_code>>
connect(std::string_view url);

}  // namespace stream::connection
