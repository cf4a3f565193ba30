#pragma once
// The stream client: an endless stream of events and errors for one signed-in identity. It
// obtains an access grant, opens the websocket, authenticates naming every wanted key, keeps the
// subscriptions equal to the wanted set (with REST snapshots for newly wanted data), decodes every
// frame and hands the updates over in batches at the update rate. It reconnects by itself.
//
//   auto events = stream::events(identity, addresses, executor);
//   auto ready = co_await events->next();          // StreamEvent::Ready with the sender
//   sender->try_send(stream::StreamCommand::SetSubscriptions{wanted});
//   for (;;) { auto item = co_await events->next(); ... }
//
// Asio stays out of this header apart from the awaitable and executor types.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>

#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/stream/clock.hpp"
#include "data/stream/command.hpp"
#include "data/stream/event.hpp"

namespace stream {

// One item of the client's stream.
using Item = std::expected<StreamEvent, StreamError>;

// The client's waits and the clock they are counted on. Tests shorten them or move a clock of
// their own; the program keeps the defaults.
struct Timing {
  std::chrono::milliseconds failure_delay{5'000};    // after a failed attempt, from the failure
  std::chrono::milliseconds read_timeout{15'000};    // silence that ends the connection
  std::chrono::milliseconds snapshot_after{30'000};  // a reconnection later than this refetches
  // A failed snapshot is fetched again after the first wait, each later wait twice the one before,
  // up to the limit.
  std::chrono::milliseconds snapshot_retry_first{2'000};
  std::chrono::milliseconds snapshot_retry_limit{60'000};
  // After a connection that ended before it had been authenticated for `lasting` (whatever it
  // delivered), the next attempt waits the first wait from its end, after each further such
  // connection twice the wait before, up to the limit. Each wait is drawn up to `reconnect_spread`
  // of itself longer, never past the limit, so that clients cut off together do not return
  // together. A connection authenticated for `lasting` ends the waiting: the attempt after it
  // follows at once.
  std::chrono::milliseconds reconnect_first{1'000};
  std::chrono::milliseconds reconnect_limit{30'000};
  std::chrono::milliseconds lasting{30'000};
  double reconnect_spread = 0.2;
  // From sending the authentication to the server accepting it; past it the connection is
  // ended and the attempt counts as failed.
  std::chrono::milliseconds authentication_limit{10'000};
  std::shared_ptr<Clock> clock = steady_clock();
};

// What the client has counted since it began, for diagnosis and tests.
struct Counters {
  // Market messages for markets no subscription named, dropped undelivered.
  std::uint64_t unsubscribed_messages = 0;
};

// The sending end of the command channel (100 commands). Copies share the channel; it is safe
// to use from any thread.
class CommandSender {
 public:
  struct Channel;
  explicit CommandSender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}

  // Queues the command if there is room; false when the channel is full (snapshot results can
  // fill it) or the client is gone. A refused command is not kept: offer it again later.
  bool try_send(StreamCommand command) const;
  // Waits for room; false when the client is gone.
  boost::asio::awaitable<bool> send(StreamCommand command) const;

  const std::shared_ptr<Channel>& channel() const { return channel_; }

 private:
  std::shared_ptr<Channel> channel_;
};

// The client's stream. Items are produced only while `next` is awaited; destroying the stream
// closes the connection and the channel, so snapshot tasks still running end at their next send.
class EventStream {
 public:
  virtual ~EventStream() = default;
  // The next item: first StreamEvent::Ready, then connection, batch and error items without end.
  // Await it from one task at a time. Cancelling the awaiting task does not stop the client's
  // work on that item; destroying the stream does.
  virtual boost::asio::awaitable<Item> next() = 0;
  // Any thread.
  virtual Counters counters() const = 0;
};

// Starts nothing yet: the first connection attempt begins when the second item is asked for. The
// grant comes from `addresses.web_base`, the stream from `addresses.stream_endpoint`. Everything
// the client does runs on a strand of `executor`; the stream and every sender must be gone before
// that executor's context is.
std::unique_ptr<EventStream> events(data::ClientIdentity identity,
                                    const data::environment::Addresses& addresses,
                                    boost::asio::any_io_executor executor, Timing timing = {});

}  // namespace stream
