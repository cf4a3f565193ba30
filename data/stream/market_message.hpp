#pragma once
// The market payload of a server message, as read by the strict reader: one record per message
// type, strings as views into the frame, repeated fields as lists in wire order, a oneof as a
// variant whose first alternative means "no member".
#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

namespace stream {

// A repeated field. Most messages carry a handful of entries: those stay inline, off the heap.
template <class T, std::size_t N = 4>
using Repeated = boost::container::small_vector<T, N>;

struct MarketInfo {
  std::string_view string_1;
  std::string_view string_2;
  std::uint64_t uint64_3 = 0;
  std::uint64_t uint64_4 = 0;
  std::uint64_t market_id = 0;
  bool operator==(const MarketInfo&) const = default;
};

struct Level {
  std::string_view price;
  std::string_view amount;
  bool operator==(const Level&) const = default;
};

struct OrderBookSnapshot {
  Repeated<Level> bids;
  Repeated<Level> asks;
  std::string_view string_4;
  std::int32_t seq_num = 0;
  bool operator==(const OrderBookSnapshot&) const = default;
};

struct BookSideDelta {
  Repeated<Level, 8> set;  // a step's changes and the levels its trades took
  Repeated<Level> levels_2;
  Repeated<std::string_view> remove;
  bool operator==(const BookSideDelta&) const = default;
};

struct OrderBookDelta {
  BookSideDelta bids;
  BookSideDelta asks;
  std::string_view string_4;
  std::int32_t seq_num = 0;
  bool operator==(const OrderBookDelta&) const = default;
};

struct SpreadUpdate {
  std::int64_t timestamp = 0;  // milliseconds since 1970-01-01 UTC
  Level bid;
  Level ask;
  bool operator==(const SpreadUpdate&) const = default;
};

struct LiquidityAmount {
  std::string_view base;
  std::string_view quote;
  bool operator==(const LiquidityAmount&) const = default;
};

// Ten depths; depth_4 (index 3) is the one the client uses.
struct LiquidityDepths {
  LiquidityAmount depths[10];
  const LiquidityAmount& depth_4() const { return depths[3]; }
  bool operator==(const LiquidityDepths&) const = default;
};

struct LiquidityUpdate {
  std::uint64_t uint64_1 = 0;
  LiquidityDepths bid;
  LiquidityDepths ask;
  bool operator==(const LiquidityUpdate&) const = default;
};

enum class TradeSide : std::uint8_t { Unknown = 0, Buy = 1, Sell = 2 };

struct StreamTrade {
  std::uint64_t uint64_2 = 0;
  std::string_view price;
  std::string_view amount;
  std::int64_t timestamp = 0;  // nanoseconds since 1970-01-01 UTC
  std::string_view string_11;
  TradeSide side = TradeSide::Unknown;
  bool operator==(const StreamTrade&) const = default;
};

struct TradesUpdate {
  Repeated<StreamTrade, 8> trades;
  bool operator==(const TradesUpdate&) const = default;
};

struct Ohlc {
  std::string_view open;
  std::string_view high;
  std::string_view low;
  std::string_view close;
  bool operator==(const Ohlc&) const = default;
};

struct StreamCandle {
  std::int64_t close_time = 0;  // seconds since 1970-01-01 UTC
  Ohlc ohlc;
  std::uint32_t uint32_4 = 0;
  std::string_view volume_base;
  std::string_view volume_quote;
  std::string_view period;
  bool operator==(const StreamCandle&) const = default;
};

struct IntervalsUpdate {
  Repeated<StreamCandle, 16> intervals;  // one candle per period, and there are thirteen
  bool operator==(const IntervalsUpdate&) const = default;
};

struct SummaryUpdate {
  std::uint32_t uint32_8 = 0;
  std::string_view last;
  std::string_view high;
  std::string_view low;
  std::string_view volume_base;
  std::string_view volume_quote;
  std::string_view change_absolute;
  std::string_view change_percentage;
  bool operator==(const SummaryUpdate&) const = default;
};

struct UnsupportedPayload {
  std::uint64_t uint64_2 = 0;
  std::string_view string_4;
  bool operator==(const UnsupportedPayload&) const = default;
};

struct MarketMessage {
  MarketInfo market;
  std::variant<std::monostate, OrderBookSnapshot, OrderBookDelta, SpreadUpdate, LiquidityUpdate,
               TradesUpdate, IntervalsUpdate, SummaryUpdate, UnsupportedPayload>
      payload;
  bool operator==(const MarketMessage&) const = default;
};

}  // namespace stream
