#pragma once
// Everything that reaches the stream client's input loop. The caller sends only SetSubscriptions
// and SetUpdateRate; the client feeds itself the others, so one selection over its inputs yields
// them all alike.
#include <boost/system/error_code.hpp>
#include <cstdint>
#include <expected>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "data/market_update.hpp"
#include "data/snapshot.hpp"
#include "data/stream/event.hpp"
#include "data/stream/topic.hpp"

namespace stream {

// One websocket read: a message of any kind, or the error that means the connection is gone.
using ReadResult = std::expected<WebsocketMessage, boost::system::error_code>;

struct StreamCommand {
  struct Received {
    ReadResult result;
  };
  // The whole set wanted from now on.
  struct SetSubscriptions {
    TopicSet topics;
  };
  // Batches per second.
  struct SetUpdateRate {
    std::uint16_t rate = 5;
  };
  // One finished REST snapshot.
  struct Fetched {
    data::Fetched fetched;
  };
  // A batch of updates, in arrival order.
  struct Flush {
    std::vector<data::MarketUpdate> updates;
  };

  using Value = std::variant<Received, SetSubscriptions, SetUpdateRate, Fetched, Flush>;
  Value value;

  StreamCommand() = default;
  template <class T>
  requires std::is_constructible_v<Value, T&&> StreamCommand(T&& alternative)
      : value(std::forward<T>(alternative)) {}  // NOLINT: implicit by design
};

}  // namespace stream
