#include "data/stream/decode.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <limits>
#include <optional>
#include <string_view>

#include "data/float.hpp"
#include "data/stream/fast_decimal.hpp"
#include "data/stream/update_pool.hpp"

namespace stream::decode {
namespace {

using data::MarketUpdate;

// Converts the texts and times of one message. The first failure is kept; later conversions still
// run but their results are thrown away with the message.
class Conversion {
 public:
  data::Float decimal(std::string_view text, const char* field) {
    if (auto fast = fast_decimal(text)) return *fast;
    auto value = data::Float::from_str(text);
    if (value) return *value;
    fail(field, data::message(value.error()));
    return {};
  }

  double number(std::string_view text, const char* field) {
    if (auto fast = fast_decimal(text)) return fast->value;
    auto value = data::parse_f64(text);
    if (value) return *value;
    fail(field, data::message(value.error()));
    return 0.0;
  }

  data::Order order(const Level& level, const char* field) {
    return {decimal(level.price, field), decimal(level.amount, field)};
  }

  // Milliseconds (spread) or nanoseconds (trade) since 1970 as a UTC time. A negative count that
  // is not a whole number of seconds, or a time outside the representable range, fails.
  data::Timestamp time(std::int64_t count, std::int64_t per_second, const char* field) {
    const std::int64_t seconds = count / per_second;
    const std::int64_t rest = count % per_second;
    if (rest < 0) {
      fail(field, "negative time that is not a whole number of seconds");
      return {};
    }
    std::int64_t nanos;
    if (__builtin_mul_overflow(seconds, std::int64_t{1'000'000'000}, &nanos) ||
        __builtin_add_overflow(nanos, rest * (1'000'000'000 / per_second), &nanos)) {
      fail(field, "time out of range");
      return {};
    }
    return data::Timestamp(std::chrono::nanoseconds(nanos));
  }

  void fail(const char* field, std::string_view reason) {
    if (!error_) error_ = fmt::format("{}: {}", field, reason);
  }

  bool failed() const { return error_.has_value(); }
  std::string take_error() { return std::move(*error_); }

 private:
  std::optional<std::string> error_;
};

// Where the lists of an update come from: the client's pool when there is one.
struct Lists {
  UpdatePool* pool = nullptr;

  template <class T>
  std::vector<T> take(std::vector<T> (UpdatePool::*spare)(), std::size_t n) const {
    std::vector<T> list = pool && n > 0 ? (pool->*spare)() : std::vector<T>{};
    list.reserve(n);
    return list;
  }
};

template <class T>
std::expected<T, std::string> finish(Conversion& conversion, T value) {
  if (conversion.failed()) return std::unexpected(conversion.take_error());
  return value;
}

std::vector<data::Order> orders(Conversion& c, std::span<const Level> levels, const char* field,
                                Lists lists = {}) {
  std::vector<data::Order> list = lists.take(&UpdatePool::orders, levels.size());
  for (const auto& level : levels) list.push_back(c.order(level, field));
  return list;
}

data::SideDelta side_delta(Conversion& c, const BookSideDelta& side, Lists lists = {}) {
  data::SideDelta delta{orders(c, side.set, "BookSideDelta.set", lists),
                        lists.take(&UpdatePool::prices, side.remove.size())};
  for (const auto price : side.remove)
    delta.remove.push_back(c.decimal(price, "BookSideDelta.remove"));
  return delta;
}

data::Pair liquidity_pair(Conversion& c, const LiquidityDepths& side) {
  const auto& depth = side.depth_4();
  return {{c.number(depth.base, "LiquidityAmount.base")},
          {c.number(depth.quote, "LiquidityAmount.quote")}};
}

struct Period {
  std::string_view text;
  data::Interval interval;
  std::int64_t seconds;
};

// The only period texts the server is known to send; anything else is a period we do not show.
constexpr std::array<Period, data::kIntervalCount> kPeriods = {{
    {"60", data::Interval::OneMinute, 60},
    {"180", data::Interval::ThreeMinute, 180},
    {"300", data::Interval::FiveMinute, 300},
    {"900", data::Interval::FifteenMinute, 900},
    {"1800", data::Interval::ThirtyMinute, 1800},
    {"3600", data::Interval::OneHour, 3600},
    {"7200", data::Interval::TwoHour, 7200},
    {"14400", data::Interval::FourHour, 14400},
    {"21600", data::Interval::SixHour, 21600},
    {"43200", data::Interval::TwelveHour, 43200},
    {"86400", data::Interval::OneDay, 86400},
    {"259200", data::Interval::ThreeDay, 259200},
    {"604800_Monday", data::Interval::OneWeek, 604800},
}};

// Candles come in the order of the table above: the search starts after the previous candle's
// period, so a whole set costs one comparison per candle.
const Period* period_of(std::string_view text, std::size_t& from) {
  for (std::size_t k = 0; k < kPeriods.size(); ++k) {
    const std::size_t at = (from + k) % kPeriods.size();
    if (kPeriods[at].text == text) {
      from = at + 1;
      return &kPeriods[at];
    }
  }
  return nullptr;
}

std::vector<std::pair<data::Interval, data::Candle>> candles(Conversion& c,
                                                             std::span<const StreamCandle> list,
                                                             Lists lists = {}) {
  auto kept = lists.take(&UpdatePool::candles, list.size());
  std::size_t next_period = 0;
  for (const auto& candle : list) {
    // An unknown period drops the candle before any of its values is read.
    const Period* period = period_of(candle.period, next_period);
    if (!period) continue;
    data::Candle out;
    out.o = c.decimal(candle.ohlc.open, "Ohlc.open");
    out.h = c.decimal(candle.ohlc.high, "Ohlc.high");
    out.l = c.decimal(candle.ohlc.low, "Ohlc.low");
    out.c = c.decimal(candle.ohlc.close, "Ohlc.close");
    out.v = c.number(candle.volume_base, "StreamCandle.volume_base");
    out.qv = c.number(candle.volume_quote, "StreamCandle.volume_quote");
    out.ct = candle.close_time;
    if (__builtin_sub_overflow(candle.close_time, period->seconds, &out.ot)) {
      c.fail("StreamCandle.close_time", "open time out of range");
    }
    // Comparisons with NaN are false, so a NaN price drops the candle too.
    if (!(out.o.value > 0 && out.h.value > 0 && out.l.value > 0 && out.c.value > 0)) continue;
    kept.emplace_back(period->interval, out);
  }
  return kept;
}

std::optional<data::Side> side_of(TradeSide side) {
  switch (side) {
    case TradeSide::Buy:
      return data::Side::Bid;
    case TradeSide::Sell:
      return data::Side::Ask;
    case TradeSide::Unknown:
      break;
  }
  return std::nullopt;
}

// Builds the update of one market payload; the conversion collects any value failure.
// Each arm builds its kind in place, in the update the caller hands over.
struct PayloadVisitor {
  Conversion& c;
  data::MarketId market;
  MarketUpdate::Kind& out;
  Lists lists;  // a book snapshot's lists become the book's and are not taken from the pool

  void operator()(std::monostate) const { out.emplace<MarketUpdate::Unsupported>(); }
  void operator()(const UnsupportedPayload&) const { out.emplace<MarketUpdate::Unsupported>(); }

  void operator()(const OrderBookSnapshot& m) const {
    auto& book = out.emplace<MarketUpdate::OrderBookSnapshot>().book;
    book.market = market;
    book.asks = orders(c, m.asks, "OrderBookSnapshot.asks");
    book.bids = orders(c, m.bids, "OrderBookSnapshot.bids");
    book.seq_num = m.seq_num;
  }

  void operator()(const OrderBookDelta& m) const {
    auto& delta = out.emplace<MarketUpdate::OrderBookDelta>().delta;
    delta.market = market;
    delta.asks = side_delta(c, m.asks, lists);
    delta.bids = side_delta(c, m.bids, lists);
    delta.seq_num = m.seq_num;
  }

  void operator()(const SpreadUpdate& m) const {
    out.emplace<MarketUpdate::Spread>(MarketUpdate::Spread{
        data::Spread{market, c.order(m.bid, "SpreadUpdate.bid"), c.order(m.ask, "SpreadUpdate.ask"),
                     c.time(m.timestamp, 1'000, "SpreadUpdate.timestamp")}});
  }

  void operator()(const LiquidityUpdate& m) const {
    out.emplace<MarketUpdate::Liquidity>(MarketUpdate::Liquidity{
        data::Liquidity{liquidity_pair(c, m.bid), liquidity_pair(c, m.ask)}});
  }

  void operator()(const TradesUpdate& m) const {
    auto& trades = out.emplace<MarketUpdate::NewTrades>().trades;
    trades = lists.take(&UpdatePool::trades, m.trades.size());
    for (const auto& trade : m.trades) {
      trades.push_back({c.decimal(trade.price, "StreamTrade.price"),
                        c.decimal(trade.amount, "StreamTrade.amount"),
                        c.time(trade.timestamp, 1'000'000'000, "StreamTrade.timestamp"),
                        side_of(trade.side)});
    }
  }

  void operator()(const IntervalsUpdate& m) const {
    auto kept = candles(c, m.intervals, lists);
    if (kept.empty()) {
      out.emplace<MarketUpdate::Unsupported>();
    } else {
      out.emplace<MarketUpdate::CandleUpdates>(MarketUpdate::CandleUpdates{std::move(kept)});
    }
  }

  void operator()(const SummaryUpdate& m) const {
    data::ResponseResult summary;
    summary.price.last = c.decimal(m.last, "SummaryUpdate.last");
    summary.price.high = c.decimal(m.high, "SummaryUpdate.high");
    summary.price.low = c.decimal(m.low, "SummaryUpdate.low");
    summary.price.change.absolute = c.decimal(m.change_absolute, "SummaryUpdate.change_absolute");
    summary.price.change.percentage =
        c.decimal(m.change_percentage, "SummaryUpdate.change_percentage");
    summary.volumeBase = c.number(m.volume_base, "SummaryUpdate.volume_base");
    summary.volumeQuote = c.number(m.volume_quote, "SummaryUpdate.volume_quote");
    out.emplace<MarketUpdate::Summary>(MarketUpdate::Summary{summary});
  }
};

StreamError decoding_failed(std::string text) {
  return StreamError{StreamError::DecodingFailed{std::move(text)}};
}

// Fills `out` from the market message; a value that does not convert gives its description.
std::optional<std::string> fill_update(const MarketMessage& message, MarketUpdate& out,
                                       Lists lists = {}) {
  Conversion conversion;
  out.market = data::MarketId{message.market.market_id};
  std::visit(PayloadVisitor{conversion, out.market, out.kind, lists}, message.payload);
  if (conversion.failed()) return conversion.take_error();
  return std::nullopt;
}

}  // namespace

std::expected<data::MarketUpdate, std::string> market_update(const MarketMessage& message) {
  MarketUpdate update;
  if (auto error = fill_update(message, update)) return std::unexpected(std::move(*error));
  return update;
}

std::expected<data::SideDelta, std::string> book_side(const BookSideDelta& side) {
  Conversion conversion;
  auto delta = side_delta(conversion, side);
  return finish(conversion, std::move(delta));
}

std::expected<std::pair<double, double>, std::string> liquidity_side(const LiquidityDepths& side) {
  Conversion conversion;
  const auto pair = liquidity_pair(conversion, side);
  return finish(conversion, std::pair{pair.base.within_100bp, pair.quote.within_100bp});
}

std::expected<std::vector<std::pair<data::Interval, data::Candle>>, std::string> intervals(
    std::span<const StreamCandle> list) {
  Conversion conversion;
  auto kept = candles(conversion, list);
  return finish(conversion, std::move(kept));
}

namespace {

// `owned`, when given, holds the payload and may be taken by a subscription result, which views it.
std::expected<StreamEvent, StreamError> decode_payload(std::span<const std::uint8_t> payload,
                                                       std::vector<std::uint8_t>* owned,
                                                       Lists lists = {},
                                                       const SubscribedMarkets* markets = nullptr) {
  auto parsed = StreamMessage::parse(payload);
  if (!parsed) return std::unexpected(decoding_failed(parsed.error().describe()));

  using M = StreamMessage;
  auto& body = parsed->body;
  switch (body.index()) {
    case M::AuthenticationResultMember:
      switch (std::get<M::AuthenticationResultMember>(body).status) {
        case AuthenticationStatus::Authenticated:
          return StreamEvent{StreamEvent::Authenticated{}};
        case AuthenticationStatus::TokenExpired:
          return std::unexpected(StreamError{StreamError::TokenExpired{}});
        default:
          return StreamEvent{StreamEvent::Other{}};
      }
    case M::MarketUpdateMember: {
      const data::MarketId market{std::get<M::MarketUpdateMember>(body).market.market_id};
      if (markets && !markets->contains(market)) return StreamEvent{StreamEvent::Other{market}};
      // Built where it will be returned: updates are the bulk of the stream.
      std::expected<StreamEvent, StreamError> event(std::in_place,
                                                    StreamEvent{StreamEvent::Update{}});
      auto& update = std::get<StreamEvent::Update>(event->value).update;
      if (auto error = fill_update(std::get<M::MarketUpdateMember>(body), update, lists)) {
        return std::unexpected(decoding_failed(std::move(*error)));
      }
      return event;
    }
    case M::SubscriptionResultMember: {
      // Moving the bytes into shared ownership keeps them in place, so the views stay valid; a
      // borrowed payload is copied and read again from the copy.
      if (!owned) {
        std::vector<std::uint8_t> copy(payload.begin(), payload.end());
        return decode_payload(copy, &copy);
      }
      auto frame = std::make_shared<const std::vector<std::uint8_t>>(std::move(*owned));
      return StreamEvent{StreamEvent::SubscriptionResult{
          std::move(frame), std::move(std::get<M::SubscriptionResultMember>(body))}};
    }
    default:
      return StreamEvent{StreamEvent::Other{}};
  }
}

}  // namespace

std::expected<StreamEvent, StreamError> decode_message(WebsocketMessage message) {
  if (message.kind != WebsocketMessage::Kind::Binary) {
    return std::unexpected(StreamError{StreamError::InvalidFormat{}});
  }
  return decode_payload(message.payload, &message.payload);
}

std::expected<StreamEvent, StreamError> decode_binary(std::span<const std::uint8_t> payload,
                                                      UpdatePool* pool,
                                                      const SubscribedMarkets* markets) {
  return decode_payload(payload, nullptr, Lists{pool}, markets);
}

}  // namespace stream::decode
