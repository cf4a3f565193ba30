#pragma once
// The stream's websocket, secure ("wss") or, for a local service, plain ("ws"). Once open it keeps
// one read running: every message of every kind (ping, pong and close frames included, which the
// websocket layer answers by itself) is queued in arrival order, and the error that ends the
// connection comes last. The queue is bounded; reading pauses while it is full, so a consumer
// that falls behind slows the peer down instead of growing memory.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "data/stream/command.hpp"

namespace stream::connection {

// A message larger than this ends the connection: a hostile frame grows many times over when
// decoded.
inline constexpr std::size_t kMessageLimit = 2 * 1024 * 1024;
// Read results held before reading pauses.
inline constexpr std::size_t kQueueLimit = 1024;

class Connection {
 public:
  virtual ~Connection() = default;

  // Sends `bytes` as one binary message and waits until it is written; the error of the step
  // that failed. Sends are awaited one at a time.
  virtual boost::asio::awaitable<boost::system::error_code> send(std::span<const std::uint8_t> bytes) = 0;

  // The oldest read result not yet taken.
  virtual std::optional<ReadResult> take() = 0;
  // Gives a taken payload's storage back for later reads.
  virtual void recycle(std::vector<std::uint8_t> payload) = 0;
  // Called, on the connection's executor, whenever a read result is queued.
  virtual void on_input(std::function<void()> wake) = 0;

  // Closes the socket at once; the read ends with an error and queued results are dropped.
  // Dropping the connection closes it too.
  virtual void close() = 0;
};

// Opens TCP, then TLS for "wss" (peer certificate and host name verified, server name sent),
// then the websocket handshake with no headers beyond those it needs. Runs on, and keeps its
// read on, the executor of the awaiting task.
boost::asio::awaitable<std::expected<std::shared_ptr<Connection>, boost::system::error_code>> connect(
    std::string_view url);

}  // namespace stream::connection
