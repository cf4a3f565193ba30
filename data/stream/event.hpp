#pragma once
// What the stream client yields: events on success, errors otherwise; and the websocket message
// the decoder reads them from.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "data/market_update.hpp"
#include "data/stream/stream_message.hpp"

namespace stream {

// One message as the websocket delivers it.
struct WebsocketMessage {
  enum class Kind : std::uint8_t { Text, Binary, Ping, Pong, Close };
  Kind kind = Kind::Binary;
  std::vector<std::uint8_t> payload;
};

// The sending end of the client's command channel; defined by the client.
class CommandSender;
// Where a batch's storage goes back to; see update_pool.hpp.
class UpdatePool;

struct StreamEvent {
  // The client exists; the caller sends its commands through this sender.
  struct Ready {
    std::shared_ptr<CommandSender> sender;
  };
  // The websocket is open and the authentication was sent.
  struct Connected {};
  // The server accepted the authentication.
  struct Authenticated {};
  // The server's answer to a subscribe request, passed on unread. It views its own frame, which it
  // shares, so copies stay valid.
  struct SubscriptionResult {
    std::shared_ptr<const std::vector<std::uint8_t>> frame;
    stream::SubscriptionResult message;
  };
  // One decoded update; the client buffers these and yields them in batches only.
  struct Update {
    data::MarketUpdate update;
  };
  // Every update gathered since the previous batch, in arrival order. A batch from the client
  // hands its storage back to the client's pool when it is dropped, so apply the updates by
  // moving them (MarketData::update leaves their lists for reuse) and let the batch go.
  struct Updates {
    std::vector<data::MarketUpdate> updates;
    std::shared_ptr<UpdatePool> pool;  // none for a batch made elsewhere

    Updates(std::vector<data::MarketUpdate> list = {},  // NOLINT: a list is a batch
            std::shared_ptr<UpdatePool> to = {}) noexcept
        : updates(std::move(list)), pool(std::move(to)) {}
    Updates(const Updates&) = default;
    Updates(Updates&&) noexcept = default;
    Updates& operator=(const Updates& other);
    Updates& operator=(Updates&& other) noexcept;
    ~Updates();
  };
  // A server message the client does not use; for an update of a market no subscription names,
  // that market.
  struct Other {
    std::optional<data::MarketId> unsubscribed_market;
  };

  std::variant<Ready, Connected, Authenticated, SubscriptionResult, Update, Updates, Other> value;
};

struct StreamError {
  struct Disconnected {};
  struct ConnectionFailed {};
  struct DecodingFailed {
    std::string text;
  };
  struct InvalidFormat {};
  struct TokenExpired {};

  std::variant<Disconnected, ConnectionFailed, DecodingFailed, InvalidFormat, TokenExpired> value;

  // "Disconnected", "DecodingFailed(\"...\")"; the pretty form puts the quoted text on a line of
  // its own, indented by four blanks and followed by a comma.
  std::string debug() const;
  std::string pretty_debug() const;
};

}  // namespace stream
