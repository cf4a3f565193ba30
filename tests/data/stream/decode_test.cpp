/*
 * Feeds encoded stream messages to the decoder and checks the event or error that comes out.
 * Market payloads are built with the generated protobuf classes, while Bytes writes envelopes by
 * hand where a test must choose member numbers and wire types freely. A market payload goes
 * through decode, which wraps it in the envelope, and then through update_of or failure_of,
 * depending on whether it must succeed. The expected values pin down how a price text turns into a
 * number with its count of decimals, which time units apply, and which entries are dropped instead
 * of failing the message.
 */
#include "data/stream/decode.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "proto/stream.pb.h"
#include "tests/data/stream/wire_bytes.hpp"

namespace stream::decode {
namespace {

namespace w = vantorra::wire;
using data::MarketUpdate;
using namespace std::chrono;

WebsocketMessage binary(std::vector<std::uint8_t> bytes) {
  return {WebsocketMessage::Kind::Binary, std::move(bytes)};
}

std::expected<StreamEvent, StreamError> decode(const w::StreamMessage& message) {
  return decode_message(binary(test::encoded(message)));
}

// Puts the market message in the envelope's market_update member, since the decoder takes whole
// stream messages.
std::expected<StreamEvent, StreamError> decode(const w::MarketMessage& market) {
  w::StreamMessage message;
  *message.mutable_market_update() = market;
  return decode(message);
}

// The update of a market message that must decode.
MarketUpdate update_of(const w::MarketMessage& market) {
  auto event = decode(market);
  // The ASSERT macros need a void function and this one returns a value, so ADD_FAILURE records
  // the failure and a default update is returned in its place.
  if (!event) {
    ADD_FAILURE() << event.error().debug();
    return {};
  }
  auto* update = std::get_if<StreamEvent::Update>(&event->value);
  if (!update) {
    ADD_FAILURE() << "not an update";
    return {};
  }
  return std::move(update->update);
}

// The failure text of a market message that must not decode.
std::string failure_of(const w::MarketMessage& market) {
  auto event = decode(market);
  if (event) {
    ADD_FAILURE() << "decoded";
    return {};
  }
  // Another kind of error counts as a test failure too, so comparing the returned text also proves
  // that the error was DecodingFailed.
  auto* failed = std::get_if<StreamError::DecodingFailed>(&event.error().value);
  if (!failed) {
    ADD_FAILURE() << event.error().debug();
    return {};
  }
  return failed->text;
}

void set_level(w::Level* level, const char* price, const char* amount) {
  level->set_price(price);
  level->set_amount(amount);
}

data::Timestamp utc(sys_days day, hours h, minutes m, seconds s, nanoseconds ns = {}) {
  return data::Timestamp(day) + h + m + s + ns;
}

TEST(Decode, NonBinaryMessagesAreInvalidFormat) {
  using K = WebsocketMessage::Kind;
  for (auto kind : {K::Text, K::Ping, K::Pong, K::Close}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // 0x0a 0x00 is a well-formed message, member 1 with an empty body, so the refusal can come
    // from the message kind alone.
    auto event = decode_message({kind, {0x0a, 0x00}});
    ASSERT_FALSE(event);
    EXPECT_TRUE(std::holds_alternative<StreamError::InvalidFormat>(event.error().value));
  }
}

TEST(Decode, EnvelopeMembers) {
  const auto kind_of = [](const test::Bytes& bytes) -> std::string {
    auto event = decode_message(binary(bytes.data));
    if (!event) return event.error().debug();
    // index() picks the name, so the list must follow the order of the alternatives in the event's
    // variant; a change of that order has to be made here too.
    constexpr const char* kNames[] = {"Ready",  "Connected", "Authenticated", "SubscriptionResult",
                                      "Update", "Updates",   "Other"};
    return kNames[event->value.index()];
  };
  using test::Bytes;
  const auto auth = [](int status) { return Bytes{}.message(1, Bytes{}.varint(1, status)); };
  EXPECT_EQ(kind_of(Bytes{}), "Other");
  EXPECT_EQ(kind_of(auth(1)), "Authenticated");
  // TokenExpired is not among the event names above, so status 4 comes back as an error whose text
  // is from debug().
  EXPECT_EQ(kind_of(auth(4)), "TokenExpired");
  // These statuses are no error: they decode as Other, and so does 9, a value the reader does not
  // know.
  for (int status : {0, 2, 3, 5, 6, 7, 9}) {
    SCOPED_TRACE(status);
    EXPECT_EQ(kind_of(auth(status)), "Other") << status;
  }
  EXPECT_EQ(kind_of(Bytes{}.message(5, Bytes{})), "SubscriptionResult");
  for (int member : {3, 4, 6, 7, 8, 9, 10}) {
    SCOPED_TRACE(member);
    EXPECT_EQ(kind_of(Bytes{}.message(member, Bytes{})), "Other") << member;
  }
  EXPECT_EQ(kind_of(Bytes{}.varint(1, 1)),
            "DecodingFailed(\"StreamMessage: unexpected wire type (field 1, wire type 0)\")");
}

// A parsed message views its frame, so the event has to keep that frame alive when it is moved and
// copied.
TEST(Decode, SubscriptionResultKeepsItsFrame) {
  w::StreamMessage message;
  message.mutable_subscription_result()
      ->add_subscriptions()
      ->mutable_stream_subscription()
      ->set_resource("markets:42:trades");
  auto event = decode(message);
  ASSERT_TRUE(event);
  auto result = std::get<StreamEvent::SubscriptionResult>(std::move(event->value));
  event = decode(w::StreamMessage{});  // other allocations must not disturb the copy
  const auto copy = result;
  EXPECT_EQ(std::get<StreamSubscription>(copy.message.subscriptions.at(0).payload).resource,
            "markets:42:trades");

  // Read from borrowed bytes, the result owns a copy of them.
  auto bytes = test::encoded(message);
  auto borrowed = decode_binary(bytes);
  // Overwriting the source exposes a result that still points into it, because the resource would
  // then read as zero bytes.
  std::fill(bytes.begin(), bytes.end(), 0);
  ASSERT_TRUE(borrowed);
  const auto& kept = std::get<StreamEvent::SubscriptionResult>(borrowed->value);
  EXPECT_EQ(std::get<StreamSubscription>(kept.message.subscriptions.at(0).payload).resource,
            "markets:42:trades");
}

// A missing market reads as id 0, and a market message without a payload is treated like one that
// carries the unsupported payload.
TEST(Decode, MarketOfTheUpdate) {
  w::MarketMessage market;
  market.mutable_unsupported();
  EXPECT_EQ(update_of(market).market, data::MarketId{0});
  market.mutable_market()->set_market_id(42);
  const auto update = update_of(market);
  EXPECT_EQ(update.market, data::MarketId{42});
  EXPECT_TRUE(std::holds_alternative<MarketUpdate::Unsupported>(update.kind));
  market.clear_unsupported();
  EXPECT_TRUE(std::holds_alternative<MarketUpdate::Unsupported>(update_of(market).kind));
}

// A number is compared as its value and the count of decimals in its text: 101.5 gives {101.5, 1}
// and 0.125 gives {0.125, 3}.
TEST(Decode, OrderBookSnapshot) {
  w::MarketMessage market;
  market.mutable_market()->set_market_id(7);
  auto& snapshot = *market.mutable_order_book_snapshot();
  set_level(snapshot.add_asks(), "101.5", "2");
  set_level(snapshot.add_asks(), "102", "0.125");
  snapshot.set_seq_num(-1);
  const auto update = update_of(market);
  const auto& book = std::get<MarketUpdate::OrderBookSnapshot>(update.kind).book;
  EXPECT_EQ(book.market, data::MarketId{7});
  EXPECT_EQ(book.asks, (std::vector<data::Order>{{{101.5, 1}, {2, 0}}, {{102, 0}, {0.125, 3}}}));
  EXPECT_TRUE(book.bids.empty());
  EXPECT_EQ(book.seq_num, -1);

  // The exponent of 1e has no digits. The rest of the snapshot is valid, so this one bid fails the
  // whole message, and the text names the message and the field.
  set_level(snapshot.add_bids(), "100", "1e");
  EXPECT_EQ(failure_of(market), "OrderBookSnapshot.bids: invalid float literal");
}

TEST(Decode, OrderBookDelta) {
  w::MarketMessage market;
  auto& delta = *market.mutable_order_book_delta();
  set_level(delta.mutable_asks()->add_set_levels(), "5.0", "1");
  delta.mutable_asks()->add_remove("4.5");
  // levels_2 is left unread: these texts are not numbers and would fail the message if they were
  // parsed.
  set_level(delta.mutable_asks()->add_levels_2(), "not read", "x");
  delta.set_seq_num(12);
  const auto update = update_of(market);
  const auto& d = std::get<MarketUpdate::OrderBookDelta>(update.kind).delta;
  // The price 5.0 keeps precision 1 although its value is whole, because trailing zeros count as
  // decimals.
  EXPECT_EQ(d.asks.set, (std::vector<data::Order>{{{5.0, 1}, {1, 0}}}));
  EXPECT_EQ(d.asks.remove, (std::vector<data::Float>{{4.5, 1}}));
  EXPECT_TRUE(d.bids.set.empty() && d.bids.remove.empty());
  EXPECT_EQ(d.seq_num, 12);

  // Calls the side reader directly, where the error is the plain text and not yet wrapped in a
  // StreamError.
  const auto side = book_side(BookSideDelta{.set = {}, .levels_2 = {}, .remove = {"x"}});
  ASSERT_FALSE(side);
  EXPECT_EQ(side.error(), "BookSideDelta.remove: invalid float literal");
}

// An empty time means that the count must be refused.
struct TimeCase {
  std::int64_t count;
  std::optional<data::Timestamp> time;
};

// The negative counts differ in being whole seconds or not: -2'000 is 23:59:58 on the last day of
// 1969, while -1'500 is refused. Both ends of the int64 range must fail as well instead of
// wrapping around to some other date.
TEST(Decode, SpreadTimesAreMilliseconds) {
  const TimeCase cases[] = {
      {1'500'000'000'123, utc(2017y / 7 / 14, 2h, 40min, 0s, 123ms)},
      {-2'000, utc(1969y / 12 / 31, 23h, 59min, 58s)},
      {-1'500, std::nullopt},
      {0, data::Timestamp{}},
      {std::numeric_limits<std::int64_t>::max(), std::nullopt},
      {std::numeric_limits<std::int64_t>::min(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    w::MarketMessage market;
    market.mutable_market()->set_market_id(3);
    auto& spread = *market.mutable_spread();
    spread.set_timestamp(c.count);
    set_level(spread.mutable_bid(), "9", "1");
    set_level(spread.mutable_ask(), "10", "2");
    if (!c.time) {
      // The check looks for the field name alone, so the wording of the reason may change without
      // breaking it.
      EXPECT_NE(failure_of(market).find("SpreadUpdate.timestamp"), std::string::npos) << c.count;
      continue;
    }
    const auto update = update_of(market);
    const auto& s = std::get<MarketUpdate::Spread>(update.kind).result;
    ASSERT_TRUE(s);
    EXPECT_EQ(s->time, *c.time) << c.count;
    EXPECT_EQ(s->market, data::MarketId{3});
    EXPECT_EQ(s->bid, (data::Order{{9, 0}, {1, 0}}));
    EXPECT_EQ(s->ask, (data::Order{{10, 0}, {2, 0}}));
  }
}

// An absent side reads as empty texts, and an empty text is no number, so the missing bid fails
// the message rather than passing as a price of zero.
TEST(Decode, SpreadWithoutASideFails) {
  w::MarketMessage market;
  set_level(market.mutable_spread()->mutable_ask(), "10", "2");
  EXPECT_EQ(failure_of(market), "SpreadUpdate.bid: cannot parse float from empty string");
}

TEST(Decode, Trades) {
  w::MarketMessage market;
  const auto add = [&](const char* price, std::int64_t time, w::TradeSide side) {
    auto* trade = market.mutable_trades()->add_trades();
    trade->set_price(price);
    trade->set_amount("0.5");
    trade->set_timestamp(time);
    trade->set_side(side);
  };
  // Trade times count nanoseconds, unlike the milliseconds of a spread: the last nine digits,
  // 123'456'789, are the part below a second.
  add("100.25", 1'500'000'000'123'456'789, w::TRADE_SIDE_BUY);
  add("99", -1'000'000'000, w::TRADE_SIDE_SELL);
  add("98", 0, w::TRADE_SIDE_UNKNOWN);
  const auto update = update_of(market);
  const auto& trades = std::get<MarketUpdate::NewTrades>(update.kind).trades;
  ASSERT_EQ(trades.size(), 3u);
  EXPECT_EQ(trades[0], (data::Trade{{100.25, 2},
                                    {0.5, 1},
                                    utc(2017y / 7 / 14, 2h, 40min, 0s, 123'456'789ns),
                                    data::Side::Bid}));
  EXPECT_EQ(trades[1].side, data::Side::Ask);
  EXPECT_EQ(trades[1].time, utc(1969y / 12 / 31, 23h, 59min, 59s));
  // A trade of unknown side stays in the list, with no side set.
  EXPECT_EQ(trades[2].side, std::nullopt);

  // -1 ns is before 1970 and not a whole second, so this one trade fails a message whose other
  // three are good.
  add("97", -1, w::TRADE_SIDE_BUY);
  EXPECT_NE(failure_of(market).find("StreamTrade.timestamp"), std::string::npos);

  // An empty trade list is still a NewTrades update; it does not become Unsupported as an empty
  // candle list does.
  w::MarketMessage empty;
  empty.mutable_trades();
  EXPECT_TRUE(std::get<MarketUpdate::NewTrades>(update_of(empty).kind).trades.empty());
}

// Adds a candle whose values decode as they stand, unless the caller passes another open, and
// returns it so that a test can spoil one field afterwards.
w::StreamCandle* add_candle(w::MarketMessage& market, const char* period, std::int64_t close_time,
                            const char* open = "1") {
  auto* candle = market.mutable_intervals()->add_intervals();
  candle->set_period(period);
  candle->set_close_time(close_time);
  candle->mutable_ohlc()->set_open(open);
  candle->mutable_ohlc()->set_high("2");
  candle->mutable_ohlc()->set_low("0.5");
  candle->mutable_ohlc()->set_close("1.5");
  candle->set_volume_base("10");
  candle->set_volume_quote("15.5");
  return candle;
}

TEST(Decode, CandlesOfKnownPeriods) {
  w::MarketMessage market;
  add_candle(market, "60", 1000);
  add_candle(market, "604800", 2000);  // unknown: dropped
  add_candle(market, "604800_Monday", 604800 * 3);
  add_candle(market, "300", 3000, "0");    // not above zero: dropped
  add_candle(market, "900", 3000, "NaN");  // NaN is not above zero either
  add_candle(market, "7", 4000, "abc");    // unknown period: values never read
  const auto update = update_of(market);
  const auto& candles = std::get<MarketUpdate::CandleUpdates>(update.kind).candles;
  // Of the six candles, the two with a known period and an open above zero remain, in message
  // order.
  ASSERT_EQ(candles.size(), 2u);
  EXPECT_EQ(candles[0].first, data::Interval::OneMinute);
  // The open time is derived, not sent: a close at 1000 less the 60 seconds of the period gives
  // 940.
  EXPECT_EQ(candles[0].second,
            (data::Candle{940, 1000, {1, 0}, {2, 0}, {0.5, 1}, {1.5, 1}, 10, 15.5}));
  EXPECT_EQ(candles[1].first, data::Interval::OneWeek);
  EXPECT_EQ(candles[1].second.ot, 604800 * 2);

  // Every period text, and the lengths that give the open time.
  const std::pair<const char*, std::int64_t> periods[] = {{"60", 60},
                                                          {"180", 180},
                                                          {"300", 300},
                                                          {"900", 900},
                                                          {"1800", 1800},
                                                          {"3600", 3600},
                                                          {"7200", 7200},
                                                          {"14400", 14400},
                                                          {"21600", 21600},
                                                          {"43200", 43200},
                                                          {"86400", 86400},
                                                          {"259200", 259200},
                                                          {"604800_Monday", 604800}};
  // The candles all close at the same time, so their open times differ by the period length alone.
  // The table has to follow the order of data::kIntervals, because the loop compares the two index
  // by index.
  w::MarketMessage all;
  for (const auto& [text, length] : periods) add_candle(all, text, 1'000'000);
  const auto every = update_of(all);
  const auto& list = std::get<MarketUpdate::CandleUpdates>(every.kind).candles;
  ASSERT_EQ(list.size(), 13u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].first, data::kIntervals[i]);
    EXPECT_EQ(list[i].second.ot, 1'000'000 - periods[i].second);
  }
}

// A list whose candles were all dropped and a list that was empty from the start end alike, so a
// consumer does not get a CandleUpdates with nothing in it.
TEST(Decode, CandleMessageWithNothingLeftIsUnsupported) {
  w::MarketMessage market;
  add_candle(market, "604800", 2000);
  add_candle(market, "60", 2000, "0");
  EXPECT_TRUE(std::holds_alternative<MarketUpdate::Unsupported>(update_of(market).kind));
  market.mutable_intervals()->clear_intervals();
  EXPECT_TRUE(std::holds_alternative<MarketUpdate::Unsupported>(update_of(market).kind));
}

TEST(Decode, CandleFailures) {
  w::MarketMessage bad_price;
  add_candle(bad_price, "60", 1000, "abc");
  EXPECT_EQ(failure_of(bad_price), "Ohlc.open: invalid float literal");

  w::MarketMessage no_ohlc;
  add_candle(no_ohlc, "60", 1000)->clear_ohlc();
  // Without the ohlc message its four texts are empty, and open is the one reported.
  EXPECT_EQ(failure_of(no_ohlc), "Ohlc.open: cannot parse float from empty string");

  w::MarketMessage overflow;
  // min + 59 less the 60 seconds of the period lies one below the smallest int64, so the
  // subtraction has to be refused rather than left to overflow.
  add_candle(overflow, "60", std::numeric_limits<std::int64_t>::min() + 59);
  EXPECT_EQ(failure_of(overflow), "StreamCandle.close_time: open time out of range");

  // The failure of one candle fails the whole message, kept candles included.
  w::MarketMessage mixed;
  add_candle(mixed, "60", 1000);
  add_candle(mixed, "60", 1060)->set_volume_quote("");
  EXPECT_EQ(failure_of(mixed), "StreamCandle.volume_quote: cannot parse float from empty string");
}

TEST(Decode, Summary) {
  w::MarketMessage market;
  auto& s = *market.mutable_summary();
  s.set_last("101.50");
  s.set_high("110");
  s.set_low("90.1");
  s.set_volume_base("1234.5");
  s.set_volume_quote("1e6");
  s.set_change_absolute("-2.5");
  s.set_change_percentage("-0.0240");
  const auto update = update_of(market);
  const auto& r = std::get<MarketUpdate::Summary>(update.kind).result;
  ASSERT_TRUE(r);
  EXPECT_EQ(r->price.last, (data::Float{101.5, 2}));
  EXPECT_EQ(r->price.high, (data::Float{110, 0}));
  EXPECT_EQ(r->price.low, (data::Float{90.1, 1}));
  EXPECT_EQ(r->price.change.absolute, (data::Float{-2.5, 1}));
  // The text -0.0240 keeps four decimals, its trailing zero included.
  EXPECT_EQ(r->price.change.percentage, (data::Float{-0.024, 4}));
  // Volumes are compared as plain doubles without a precision, and a text with an exponent such as
  // 1e6 is accepted.
  EXPECT_EQ(r->volumeBase, 1234.5);
  EXPECT_EQ(r->volumeQuote, 1e6);

  s.set_volume_quote("");
  EXPECT_EQ(failure_of(market), "SummaryUpdate.volume_quote: cannot parse float from empty string");
}

TEST(Decode, Liquidity) {
  w::MarketMessage market;
  auto& l = *market.mutable_liquidity();
  l.mutable_bid()->mutable_depth_4()->set_base("1.5");
  l.mutable_bid()->mutable_depth_4()->set_quote("30000");
  // Of the depths set here depth_4 is the one read; this text in depth_1 would fail the message if
  // it were parsed.
  l.mutable_bid()->mutable_depth_1()->set_base("not read");
  l.mutable_ask()->mutable_depth_4()->set_base("2");
  l.mutable_ask()->mutable_depth_4()->set_quote("40000.25");
  const auto update = update_of(market);
  const auto& r = std::get<MarketUpdate::Liquidity>(update.kind).result;
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (data::Liquidity{{{1.5}, {30000}}, {{2}, {40000.25}}}));

  // Clearing the ask's depth leaves its base empty, and the message fails although the bid is
  // complete.
  l.mutable_ask()->clear_depth_4();
  EXPECT_EQ(failure_of(market), "LiquidityAmount.base: cannot parse float from empty string");
  EXPECT_FALSE(liquidity_side(LiquidityDepths{}));
}

TEST(Decode, DebugForms) {
  EXPECT_EQ(StreamError{StreamError::Disconnected{}}.debug(), "Disconnected");
  EXPECT_EQ(StreamError{StreamError::ConnectionFailed{}}.pretty_debug(), "ConnectionFailed");
  // The text holds quotes, a line break and a control byte, so each kind of escape shows up once
  // it is printed. The pretty form puts the payload on an indented line of its own with a trailing
  // comma.
  const StreamError failed{StreamError::DecodingFailed{"bad \"x\"\n\x01"}};
  EXPECT_EQ(failed.debug(), "DecodingFailed(\"bad \\\"x\\\"\\n\\u{1}\")");
  EXPECT_EQ(failed.pretty_debug(), "DecodingFailed(\n    \"bad \\\"x\\\"\\n\\u{1}\",\n)");
}

}  // namespace
}  // namespace stream::decode
