// The stream's binary frames: one serialized StreamMessage each, built from the market state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/faults.hpp"
#include "sim/market.hpp"

namespace sim {

// What a subscription key asks for ("markets:<id>" + suffix).
enum class Topic : std::uint8_t { Snapshots, Deltas, Spread, Summary, Trades, Ohlc, Liquidity };
inline constexpr int kTopicCount = 7;

struct Subscription {
  std::uint64_t market = 0;
  Topic topic = Topic::Snapshots;
  friend bool operator==(const Subscription&, const Subscription&) = default;
};

std::optional<Subscription> parse_key(std::string_view key);

std::string snapshot_frame(const Market& market);
std::string delta_frame(const Market& market, const BookDelta& delta);
std::string spread_frame(const Market& market, std::int64_t now_ms);
// The market's spread under another market id.
std::string spread_frame_as(const Market& market, std::uint64_t id, std::int64_t now_ms);
std::string trades_frame(const Market& market, std::span<const Trade> trades);
std::string candles_frame(const Market& market);
std::string summary_frame(const Market& market);
std::string liquidity_frame(const Market& market);
std::string authentication_frame(int status);

// A market update with the payload the client does not support.
std::string unsupported_frame(const Market& market);
// One message of each server member the client does not use (other_3 ... other_10).
std::vector<std::string> other_frames(const Market& market);

// A frame for the fault switch of that kind (binary ones only; text, ping and pong are sent by
// the session itself).
std::string malformed_frame(Malformed kind, const Market& market);

}  // namespace sim
