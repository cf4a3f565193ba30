/*
 * Reads subscription keys and builds the binary protobuf frames that the stream sends. Most
 * builders follow one path: open an ArenaMessage, name the market, fill one payload, and serialize
 * it to a string before the arena is reset. Prices and amounts travel as text, formatted with the
 * market's own decimals. The builders only read the Market and take no lock, so the caller must
 * keep it from changing during the call. The last two functions make unusual and deliberately
 * broken frames.
 */
#include "sim/stream_frames.hpp"

#include <google/protobuf/arena.h>

#include <charconv>
#include <vector>

#include "proto/stream.pb.h"
#include "sim/prices.hpp"

namespace sim {
namespace {

namespace wire = vantorra::wire;

// Each suffix keeps its leading colon and parse_key() compares it whole, so the order of the
// entries does not matter.
constexpr std::pair<std::string_view, Topic> kSuffixes[] = {
    {":orderbook:snapshots", Topic::Snapshots},
    {":orderbook:deltas", Topic::Deltas},
    {":book:spread", Topic::Spread},
    {":summary", Topic::Summary},
    {":trades", Topic::Trades},
    {":ohlc", Topic::Ohlc},
    {":book:liquidity", Topic::Liquidity},
};

// Sets the market id and returns the update, on which the caller then chooses the payload.
// spread_frame_as() does this by hand because its id may differ from the market's.
wire::MarketMessage* market_message(wire::StreamMessage& message, const Market& market) {
  auto* update = message.mutable_market_update();
  update->mutable_market()->set_market_id(market.info().id);
  return update;
}

void set_level(wire::Level* level, std::int64_t price, std::int64_t amount,
               const MarketInfo& info) {
  level->set_price(fixed_text(price, info.price_decimals));
  level->set_amount(fixed_text(amount, info.amount_decimals));
}

// Frames are built on an arena that is reset after each one: no allocation per field.
struct ArenaMessage {
  // Only one ArenaMessage may live on a thread at a time: the destructor resets the shared arena
  // and would wipe the message of any other. For the same reason no pointer into the message may
  // outlive the holder.
  ArenaMessage() : message(google::protobuf::Arena::CreateMessage<wire::StreamMessage>(&arena())) {}
  ~ArenaMessage() { arena().Reset(); }
  static google::protobuf::Arena& arena() {
    // Declared before the arena so that it is built first and destroyed last, since the arena uses
    // it as its first block. Reset() keeps this block, so frames that fit in 256 KiB need no
    // further arena blocks. Being thread_local, neither needs a lock.
    thread_local std::vector<char> first_block(std::size_t{256} * 1024);
    thread_local google::protobuf::Arena arena([] {
      google::protobuf::ArenaOptions options;
      options.initial_block = first_block.data();
      options.initial_block_size = first_block.size();
      return options;
    }());
    return arena;
  }
  wire::StreamMessage& operator*() { return *message; }
  wire::StreamMessage* message;
};

// The returned string owns its bytes, so it stays valid after the arena is reset.
std::string serialize(const wire::StreamMessage& message) {
  std::string out;
  message.SerializeToString(&out);
  return out;
}

// The book's seq numbers travel as int32; the low 32 bits are what the client widens.
std::int32_t wire_seq(std::int64_t seq) {
  // Going through uint32 keeps the bit pattern, so large numbers turn negative: 3000000000 is sent
  // as -1294967296, and 4294967301 as 5.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(seq));
}

}  // namespace

// Splits `markets:42:trades` into market 42 and the suffix `:trades`. Whether that market exists
// is not checked here; the caller has to look it up.
std::optional<Subscription> parse_key(std::string_view key) {
  if (!key.starts_with("markets:")) return std::nullopt;
  key.remove_prefix(8);
  // Refuses a missing number and leading zeros, so `042` fails while `0` passes. Each market and
  // topic thus has a single spelling.
  const auto colon = key.find(':');
  if (colon == std::string_view::npos || colon == 0 || (colon > 1 && key.front() == '0'))
    return std::nullopt;
  Subscription subscription;
  auto [end, ec] = std::from_chars(key.data(), key.data() + colon, subscription.market);
  // The digits must reach exactly to the colon: `4x` stops early, and a number too large for the
  // field reports an error.
  if (ec != std::errc{} || end != key.data() + colon) return std::nullopt;
  const std::string_view suffix = key.substr(colon);
  for (auto [text, topic] : kSuffixes) {
    if (suffix == text) {
      subscription.topic = topic;
      return subscription;
    }
  }
  return std::nullopt;
}

// Sends every level of both sides. The sequence number ties the snapshot to the deltas, which take
// theirs from the same counter.
std::string snapshot_frame(const Market& market) {
  ArenaMessage holder;
  wire::StreamMessage& message = *holder;
  auto* snapshot = market_message(message, market)->mutable_order_book_snapshot();
  for (const auto& [price, amount] : market.bids())
    set_level(snapshot->add_bids(), price, amount, market.info());
  for (const auto& [price, amount] : market.asks())
    set_level(snapshot->add_asks(), price, amount, market.info());
  snapshot->set_seq_num(wire_seq(market.seq_num()));
  return serialize(message);
}

std::string delta_frame(const Market& market, const BookDelta& delta) {
  ArenaMessage holder;
  wire::StreamMessage& message = *holder;
  auto* update = market_message(message, market)->mutable_order_book_delta();
  const MarketInfo& info = market.info();
  // Removed prices are formatted exactly as set_level() formats them, so the text that removes a
  // level equals the text that set it.
  auto fill = [&](wire::BookSideDelta* side, const std::vector<Level>& sets,
                  const std::vector<std::int64_t>& removes) {
    for (const Level& level : sets)
      set_level(side->add_set_levels(), level.price, level.amount, info);
    for (std::int64_t price : removes) side->add_remove(fixed_text(price, info.price_decimals));
  };
  fill(update->mutable_bids(), delta.bid_set, delta.bid_remove);
  fill(update->mutable_asks(), delta.ask_set, delta.ask_remove);
  // The number comes from the market, not from the delta, so the frame must be built after the
  // delta is applied and before the book changes again.
  update->set_seq_num(wire_seq(market.seq_num()));
  return serialize(message);
}

std::string spread_frame(const Market& market, std::int64_t now_ms) {
  return spread_frame_as(market, market.info().id, now_ms);
}

// Shows one market's best prices under any given id.
std::string spread_frame_as(const Market& market, std::uint64_t id, std::int64_t now_ms) {
  ArenaMessage holder;
  wire::StreamMessage& message = *holder;
  auto* update = message.mutable_market_update();
  update->mutable_market()->set_market_id(id);
  auto* spread = update->mutable_spread();
  spread->set_timestamp(now_ms);
  // The first entry of each side is taken as the best one. Both sides must hold at least one
  // level, since begin() is dereferenced directly.
  const auto& bid = *market.bids().begin();
  const auto& ask = *market.asks().begin();
  set_level(spread->mutable_bid(), bid.first, bid.second, market.info());
  set_level(spread->mutable_ask(), ask.first, ask.second, market.info());
  return serialize(message);
}

std::string trades_frame(const Market& market, std::span<const Trade> trades) {
  ArenaMessage holder;
  wire::StreamMessage& message = *holder;
  auto* update = market_message(message, market)->mutable_trades();
  for (const Trade& trade : trades) {
    auto* t = update->add_trades();
    t->set_price(fixed_text(trade.price, market.info().price_decimals));
    t->set_amount(fixed_text(trade.amount, market.info().amount_decimals));
    // Trade times are sent in nanoseconds, whereas the spread frame's timestamp is in
    // milliseconds.
    t->set_timestamp(trade.time_ns);
    t->set_side(trade.buy ? wire::TRADE_SIDE_BUY : wire::TRADE_SIDE_SELL);
  }
  return serialize(message);
}

std::string candles_frame(const Market& market) {
  ArenaMessage holder;
  wire::StreamMessage& message = *holder;
  auto* update = market_message(message, market)->mutable_intervals();
  const MarketInfo& info = market.info();
  // The index picks both the interval and the market's candle list, so the two must share one
  // order. Only the newest candle of each interval is sent, and each list must hold at least one.
  for (std::size_t i = 0; i < kIntervals.size(); ++i) {
    const Candle& c = market.candles(i).back();
    auto* candle = update->add_intervals();
    candle->set_close_time(c.close_time);
    candle->mutable_ohlc()->set_open(fixed_text(c.open, info.price_decimals));
    candle->mutable_ohlc()->set_high(fixed_text(c.high, info.price_decimals));
    candle->mutable_ohlc()->set_low(fixed_text(c.low, info.price_decimals));
    candle->mutable_ohlc()->set_close(fixed_text(c.close, info.price_decimals));
    candle->set_volume_base(decimal_text(c.volume_base, info.amount_decimals));
    candle->set_volume_quote(decimal_text(c.volume_quote, 2));
    candle->set_period(std::string(kIntervals[i].period));
  }
  return serialize(message);
}

std::string summary_frame(const Market& market) {
  ArenaMessage holder;
  wire::StreamMessage& message = *holder;
  auto* summary = market_message(message, market)->mutable_summary();
  const MarketInfo& info = market.info();
  const Summary s = market.summary();
  summary->set_last(fixed_text(s.last, info.price_decimals));
  summary->set_high(fixed_text(s.high, info.price_decimals));
  summary->set_low(fixed_text(s.low, info.price_decimals));
  summary->set_volume_base(decimal_text(s.volume_base, info.amount_decimals));
  summary->set_volume_quote(decimal_text(s.volume_quote, 2));
  // Still in price units, unlike the percentage field below, which is relative to the opening
  // price.
  summary->set_change_absolute(fixed_text(s.last - s.open, info.price_decimals));
  // A fraction of one, as the REST summary sends it.
  const double change =
      s.open == 0 ? 0.0 : static_cast<double>(s.last - s.open) / static_cast<double>(s.open);
  // Both prices carry the same scale, so it cancels out: from 100 to 105 gives 0.05, not 5. An
  // opening price of 0 gives 0 instead of a division by zero.
  summary->set_change_percentage(decimal_text(change, 6));
  return serialize(message);
}

std::string liquidity_frame(const Market& market) {
  ArenaMessage holder;
  wire::StreamMessage& message = *holder;
  auto* update = market_message(message, market)->mutable_liquidity();
  const Liquidity liquidity = market.liquidity();
  const MarketInfo& info = market.info();
  auto fill = [&](wire::LiquidityDepths* depths, const auto& values) {
    // The generated message has ten separate fields, so their pointers are put in an array that
    // the loop can index. The order must match kLiquidityDepthsBp, which may hold at most ten
    // depths. Calling each accessor also creates all ten entries.
    wire::LiquidityAmount* amounts[] = {depths->mutable_depth_1(), depths->mutable_depth_2(),
                                        depths->mutable_depth_3(), depths->mutable_depth_4(),
                                        depths->mutable_depth_5(), depths->mutable_depth_6(),
                                        depths->mutable_depth_7(), depths->mutable_depth_8(),
                                        depths->mutable_depth_9(), depths->mutable_depth_10()};
    for (std::size_t d = 0; d < kLiquidityDepthsBp.size(); ++d) {
      amounts[d]->set_base(decimal_text(values[d].base, info.amount_decimals));
      amounts[d]->set_quote(decimal_text(values[d].quote, 2));
    }
  };
  fill(update->mutable_bid(), liquidity.bid);
  fill(update->mutable_ask(), liquidity.ask);
  return serialize(message);
}

std::string authentication_frame(int status) {
  ArenaMessage holder;
  wire::StreamMessage& message = *holder;
  // The number is cast without a check, so callers must pass a status the protocol knows, such as
  // the 1, 2 or 4 from Service::redeem_grant().
  message.mutable_authentication_result()->set_status(
      static_cast<wire::AuthenticationStatus>(status));
  return serialize(message);
}

std::string unsupported_frame(const Market& market) {
  ArenaMessage holder;
  wire::StreamMessage& message = *holder;
  // Calling the accessor is enough: it marks the empty submessage as present, so it is still
  // written to the frame.
  market_message(message, market)->mutable_unsupported();
  return serialize(message);
}

std::vector<std::string> other_frames(const Market& market) {
  std::vector<std::string> frames;
  // The holder lives only inside the lambda, so each message is serialized and the arena reset
  // before the next one begins.
  auto add = [&](auto fill) {
    ArenaMessage holder;
    fill(*holder);
    frames.push_back(serialize(*holder));
  };
  const std::uint64_t id = market.info().id;
  add([&](wire::StreamMessage& m) {
    auto* other = m.mutable_other_3();
    other->set_uint64_1(id);
    other->mutable_message_3()->set_string_1(market.info().slug);
  });
  add([](wire::StreamMessage& m) {
    m.mutable_other_4()->set_int32_1(7);
    m.mutable_other_4()->mutable_message_2()->set_string_1("notice");
  });
  add([&](wire::StreamMessage& m) { m.mutable_other_7()->set_uint64_1(id); });
  add([&](wire::StreamMessage& m) {
    auto* other = m.mutable_other_8();
    other->mutable_message_1()->set_uint64_1(id);
    other->mutable_message_1()->set_string_2(market.info().base);
    other->mutable_message_2()->add_entries()->set_string_1(market.info().quote);
  });
  add([](wire::StreamMessage& m) { m.mutable_other_9()->set_bool_1(true); });
  add([&](wire::StreamMessage& m) { m.mutable_other_10()->set_uint64_1(id); });
  return frames;
}

std::string malformed_frame(Malformed kind, const Market& market) {
  switch (kind) {
    case Malformed::Truncated: {
      std::string frame = summary_frame(market);
      // The length prefix written for the full message stays as it was, so it promises three more
      // bytes than the frame contains.
      frame.resize(frame.size() - 3);
      return frame;
    }
    case Malformed::WrongWireType:
      return std::string("\x08\x01", 2);  // authentication_result as a varint
    case Malformed::BadUtf8:
      return std::string("\x2a\x04\x0a\x02\xff\xfe", 6);  // subscription_result.string_1 = FF FE
    case Malformed::Group:
      return std::string("\x5b\x63\x64\x5c", 4);  // a group nested in a group
    case Malformed::Garbage:
      // Every byte has its continuation bit set, so the first varint never ends.
      return std::string("\xff\xff\xff\xff", 4);
    default:
      // Any other kind gives an empty string, not an error.
      return {};
  }
}

}  // namespace sim
