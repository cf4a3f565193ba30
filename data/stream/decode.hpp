#pragma once
// Turns one websocket message from the stream server into one event or error. It keeps nothing
// between messages: a frame either decodes whole or not at all.
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/candle.hpp"
#include "data/interval.hpp"
#include "data/order_book.hpp"
#include "data/stream/event.hpp"
#include "data/stream/market_message.hpp"
#include "data/stream/subscribed_markets.hpp"

namespace stream::decode {

// Non-binary messages are InvalidFormat; a frame the strict reader rejects, or a price, amount,
// volume or time that does not convert, is DecodingFailed with the reason.
std::expected<StreamEvent, StreamError> decode_message(WebsocketMessage message);

// The payload of one binary message, read where it lies; only a subscription result, which keeps
// its bytes, copies them. The lists of an update come from `pool` when one is given. With
// `markets`, an update of a market it does not hold is not converted: it comes back as
// StreamEvent::Other naming that market.
std::expected<StreamEvent, StreamError> decode_binary(std::span<const std::uint8_t> payload,
                                                      UpdatePool* pool = nullptr,
                                                      const SubscribedMarkets* markets = nullptr);

// The market message alone, for the market of the envelope.
std::expected<data::MarketUpdate, std::string> market_update(const MarketMessage& message);

// One side of a book delta: the levels to set and the prices to remove.
std::expected<data::SideDelta, std::string> book_side(const BookSideDelta& side);

// The base and quote amounts of one side's depth_4.
std::expected<std::pair<double, double>, std::string> liquidity_side(const LiquidityDepths& side);

// The candles of known periods whose prices are all above zero, each with its interval.
std::expected<std::vector<std::pair<data::Interval, data::Candle>>, std::string> intervals(
    std::span<const StreamCandle> candles);

}  // namespace stream::decode
