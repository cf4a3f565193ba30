/*
 * Checks the strict reader that turns a frame into a StreamMessage, using hand-written bytes and
 * messages written by the generated protobuf classes. Bytes can build what a protobuf writer would
 * not, such as broken lengths and singular fields sent twice, and those tests fix how the reader
 * treats them. parsed reads a frame that must be valid, market_of and status_of take one member
 * out of the result, and failure_of gives the reason a bad frame was refused. The round trips at
 * the end state each message twice, as a generated class and as the plain type, and compare them
 * after encoding and reading.
 */
#include "data/stream/stream_message.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "proto/stream.pb.h"
#include "tests/data/stream/wire_bytes.hpp"

namespace stream {
namespace {

using test::Bytes;
using wire::ReadFailure;
using M = StreamMessage;

// A parsed message views its frame, so the frames of a test stay alive until the program ends.
StreamMessage parsed(std::vector<std::uint8_t> bytes) {
  // A deque keeps its elements in place when one is added at the end, so the views held by earlier
  // messages stay valid. Nothing is removed from it.
  static std::deque<std::vector<std::uint8_t>> frames;
  auto message = StreamMessage::parse(frames.emplace_back(std::move(bytes)));
  // A frame that fails to parse is reported here, and the caller goes on with a default message.
  EXPECT_TRUE(message.has_value()) << (message ? "" : message.error().describe());
  return message ? *message : StreamMessage{};
}

StreamMessage parsed(const Bytes& bytes) { return parsed(bytes.data); }

// Picks the body member by number and not by type, because some members share a type: 5 and 6 both
// hold a SubscriptionResult, 7 and 10 an OtherPayload7.
template <std::size_t Member, class T>
StreamMessage with(T member) {
  StreamMessage message;
  message.body.emplace<Member>(std::move(member));
  return message;
}

// Returns the reason alone, which does not view the frame, so the caller's temporary bytes may be
// gone afterwards.
ReadFailure failure_of(const Bytes& bytes) {
  auto message = StreamMessage::parse(bytes.span());
  return message ? ReadFailure::None : message.error().failure;
}

// A server message carrying one market message.
Bytes market(const Bytes& market_message) { return Bytes{}.message(2, market_message); }

// The result refers into the message. A caller that passes a temporary has to copy the result in
// the same expression, as const auto m = market_of(parsed(...)) does; const auto& would be left
// dangling. The static none gives the failure path an object that outlives the call.
const MarketMessage& market_of(const StreamMessage& message) {
  static const MarketMessage none;
  if (message.body.index() != M::MarketUpdateMember) {
    ADD_FAILURE() << "not a market message";
    return none;
  }
  return std::get<M::MarketUpdateMember>(message.body);
}

// Unspecified comes back both for a wrong member and for a status that reads so; the recorded
// failure tells the two apart.
AuthenticationStatus status_of(const Bytes& bytes) {
  const auto message = parsed(bytes);
  if (message.body.index() != M::AuthenticationResultMember) {
    ADD_FAILURE() << "not an authentication result";
    return AuthenticationStatus::Unspecified;
  }
  return std::get<M::AuthenticationResultMember>(message.body).status;
}

TEST(StreamMessage, EmptyOrUnknownOnlyHasNoMember) {
  EXPECT_EQ(parsed(Bytes{}).body.index(), M::None);
  // Field 11 is not defined in the envelope, so it is skipped and leaves the body unset.
  EXPECT_EQ(parsed(Bytes{}.varint(11, 5)).body.index(), M::None);
}

TEST(StreamMessage, AuthenticationStatus) {
  const auto auth = [](const Bytes& body) { return Bytes{}.message(1, body); };
  using S = AuthenticationStatus;
  EXPECT_EQ(status_of(auth(Bytes{}.varint(1, 1))), S::Authenticated);
  EXPECT_EQ(status_of(auth(Bytes{})), S::Unspecified);
  EXPECT_EQ(status_of(auth(Bytes{}.varint(1, 9))), S::Unspecified);
  // An unknown value does not overwrite a known one read before it, so 4 followed by 9 stays
  // TokenExpired.
  EXPECT_EQ(status_of(auth(Bytes{}.varint(1, 4).varint(1, 9))), S::TokenExpired);
  // The status is taken from the low 32 bits of the varint: 4294967297 is 2^32 + 1 and so counts
  // as 1.
  EXPECT_EQ(status_of(auth(Bytes{}.varint(1, 4294967297ull))), S::Authenticated);
  EXPECT_EQ(status_of(auth(Bytes{}.varint(1, static_cast<std::uint64_t>(-1)))), S::Unspecified);
  // 7 is kept as a number where 9 above was not, so it is one of the values the reader knows.
  EXPECT_EQ(static_cast<int>(status_of(auth(Bytes{}.varint(1, 7)))), 7);
  // The later member wins whole: its absent status reads as 0.
  EXPECT_EQ(status_of(auth(Bytes{}.varint(1, 4)).message(1, Bytes{})), S::Unspecified);
}

TEST(StreamMessage, LaterMemberReplacesEarlier) {
  const auto message = parsed(Bytes{}.message(1, Bytes{}.varint(1, 1)).message(5, Bytes{}));
  EXPECT_EQ(message.body.index(), M::SubscriptionResultMember);

  // Field 2 sets a snapshot with one bid, then the empty field 11 takes its place, so the payload
  // ends as a spread with nothing left of the snapshot.
  const auto spread = market_of(parsed(
      market(Bytes{}.message(2, Bytes{}.message(1, Bytes{}.text(3, "1"))).message(11, Bytes{}))));
  EXPECT_TRUE(std::holds_alternative<SpreadUpdate>(spread.payload));
}

TEST(StreamMessage, SingularMessagesAreReplacedNotMerged) {
  // A standard protobuf parser would merge the two messages of field 2 and keep open, high and
  // low. Here the second replaces the first whole, so open and high are empty again and low alone
  // has a value.
  const Bytes candle = Bytes{}
                           .message(2, Bytes{}.text(5, "1").text(6, "2"))
                           .message(2, Bytes{}.text(7, "3"))
                           .text(9, "60");
  const auto m = market_of(parsed(market(Bytes{}.message(5, Bytes{}.message(1, candle)))));
  const auto& candles = std::get<IntervalsUpdate>(m.payload).intervals;
  ASSERT_EQ(candles.size(), 1u);
  EXPECT_EQ(candles[0].ohlc, (Ohlc{.open = "", .high = "", .low = "3", .close = ""}));

  // The same inside the subscription messages.
  const Bytes sub = Bytes{}.message(
      2, Bytes{}.message(2, Bytes{}.text(1, "a").text(2, "b")).message(2, Bytes{}.text(3, "c")));
  const auto result = parsed(Bytes{}.message(5, Bytes{}.message(4, sub)));
  const auto& subscription = std::get<M::SubscriptionResultMember>(result.body).subscriptions.at(0);
  EXPECT_EQ(std::get<OtherSubscription2>(subscription.payload).message_2,
            (OtherSubscription2A{.string_1 = "", .string_2 = "", .string_3 = "c", .string_4 = ""}));
}

TEST(StreamMessage, IntegerFieldsKeepTheirBits) {
  // seq_num is a signed 32-bit number made from the low 32 bits of the varint: 2^32 + 7 gives 7,
  // the sign-extended 64-bit form of -5 gives -5, and 0xffffffff gives -1.
  const auto seq = [](std::uint64_t wire) {
    const auto m = market_of(parsed(market(Bytes{}.message(2, Bytes{}.varint(5, wire)))));
    return std::get<OrderBookSnapshot>(m.payload).seq_num;
  };
  EXPECT_EQ(seq(4294967296ull + 7), 7);
  EXPECT_EQ(seq(static_cast<std::uint64_t>(-5)), -5);
  EXPECT_EQ(seq(0xffffffffull), -1);

  // market_id, by contrast, keeps all 64 bits.
  const auto m = market_of(parsed(market(Bytes{}.message(9, Bytes{}.varint(5, ~0ull)))));
  EXPECT_EQ(m.market.market_id, ~0ull);
}

// A value outside the enum reads as Unknown when nothing came before it, but it leaves an earlier
// known value alone: 1 followed by 3 is still Buy.
TEST(StreamMessage, TradeSideIsAClosedEnum) {
  const auto side = [](const Bytes& trade) {
    const auto m = market_of(parsed(market(Bytes{}.message(4, Bytes{}.message(1, trade)))));
    return std::get<TradesUpdate>(m.payload).trades.at(0).side;
  };
  EXPECT_EQ(side(Bytes{}.varint(13, 2)), TradeSide::Sell);
  EXPECT_EQ(side(Bytes{}.varint(13, 3)), TradeSide::Unknown);
  EXPECT_EQ(side(Bytes{}.varint(13, 1).varint(13, 3)), TradeSide::Buy);
  EXPECT_EQ(side(Bytes{}.varint(13, static_cast<std::uint64_t>(-1))), TradeSide::Unknown);
}

TEST(StreamMessage, UndefinedFieldsAreSkipped) {
  // Fields 1 and 2 of a level, and undefined fields between repeated bids of every wire type.
  const Bytes level1 = Bytes{}.varint(1, 9).text(2, "x").text(3, "10").text(4, "1");
  const Bytes level2 = Bytes{}.text(3, "9").text(4, "2");
  // The two bids are not adjacent in the frame, yet both must land in one list and in order. 0x7d
  // is (15 << 3) | 5, written raw together with its four bytes of value.
  const Bytes snapshot = Bytes{}
                             .message(1, level1)
                             .varint(3, 1)
                             .fixed64(7, 1)
                             .raw({0x7d, 1, 2, 3, 4})  // field 15, 32-bit
                             .message(1, level2);
  const auto book = market_of(parsed(market(Bytes{}.message(2, snapshot))));
  EXPECT_EQ(std::get<OrderBookSnapshot>(book.payload).bids,
            (Repeated<Level>{{"10", "1"}, {"9", "2"}}));
}

TEST(StreamMessage, GroupsOfUndefinedFieldsAreSkippedWhole) {
  // Tag (20, 3) opens a group and (20, 4) closes it. Fields 1 and 2 inside it would set bool_1 or
  // fail on their wire type if they were taken for members of the message. The 6 that follows
  // shows that reading resumes right after the group.
  const Bytes other9 =
      Bytes{}.varint(2, 5).tag(20, 3).varint(1, 1).text(2, "inside").tag(20, 4).varint(3, 6);
  const auto message = parsed(Bytes{}.message(9, other9));
  EXPECT_EQ(std::get<M::Other9Member>(message.body),
            (OtherPayload9{.bool_1 = false, .uint64_2 = 5, .uint64_3 = 6}));
}

TEST(StreamMessage, EmptyBodiesReadAsDefaults) {
  // An empty body still selects its member: field 11 with length 0 gives a SpreadUpdate of
  // defaults, not an absent payload.
  EXPECT_EQ(market_of(parsed(market(Bytes{}.message(9, Bytes{}).message(11, Bytes{})))),
            (MarketMessage{.market = {}, .payload = SpreadUpdate{}}));
  EXPECT_EQ(std::get<M::Other8Member>(parsed(Bytes{}.message(8, Bytes{})).body), OtherPayload8{});
}

TEST(StreamMessage, SubscriptionReading) {
  const auto first = [](const Bytes& subscription) {
    const auto m = parsed(Bytes{}.message(5, Bytes{}.message(4, subscription)));
    return std::get<M::SubscriptionResultMember>(m.body).subscriptions.at(0);
  };
  // Field 4 is written before field 1, which shows that the last member on the wire counts and not
  // the highest number.
  const auto s = first(Bytes{}
                           .message(4, Bytes{}.message(2, Bytes{}))
                           .message(1, Bytes{}.text(1, "markets:1:trades")));
  EXPECT_EQ(std::get<StreamSubscription>(s.payload).resource, "markets:1:trades");
  // Field 4 appears twice; the second replaces the first together with its inner member, hence
  // index 2.
  const auto o = first(
      Bytes{}.message(4, Bytes{}.message(1, Bytes{})).message(4, Bytes{}.message(2, Bytes{})));
  EXPECT_EQ(std::get<OtherSubscription4>(o.payload).payload.index(), 2u);
}

struct HostileCase {
  const char* name;
  Bytes bytes;
  ReadFailure failure;
};

// For the nested length, the parent holds 3 bytes: 0x4a (field 9, length-delimited), the length 5
// and 0x28. Five bytes do follow that length in the frame, but only one of them belongs to the
// parent, so a length has to be checked against the enclosing message and not against the frame.
TEST(StreamMessage, MalformedFramesFailWithTheirReason) {
  // Strings are checked for UTF-8 while parsing, against bad bytes, overlong forms, surrogates and
  // sequences cut short. An undefined group can be skipped, but one inside another is refused even
  // when both are closed correctly. Ten bytes are enough for a 64-bit varint, so an eleventh is an
  // error of its own and not a truncation.
  const HostileCase cases[] = {
      {"tag byte 0", Bytes{0x00}, ReadFailure::InvalidTag},
      {"wire type 6", Bytes{}.tag(11, 6), ReadFailure::InvalidTag},
      {"wire type 7", Bytes{}.tag(11, 7), ReadFailure::InvalidTag},
      {"truncated tag", Bytes{0x80}, ReadFailure::Truncated},
      {"truncated varint", Bytes{}.tag(11, 0).raw({0xff, 0xff}), ReadFailure::Truncated},
      {"varint of 11 bytes",
       Bytes{}.tag(11, 0).raw({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}),
       ReadFailure::VarintTooLong},
      {"truncated fixed64", Bytes{}.tag(11, 1).raw({1, 2, 3}), ReadFailure::Truncated},
      {"truncated fixed32", Bytes{}.tag(11, 5).raw({1, 2, 3}), ReadFailure::Truncated},
      {"length past the end", Bytes{}.tag(5, 2).plain_varint(10).raw({1, 2}),
       ReadFailure::LengthPastEnd},
      {"huge length", Bytes{}.tag(2, 2).plain_varint(~0ull), ReadFailure::LengthPastEnd},
      {"nested length past its parent",
       Bytes{}.tag(2, 2).plain_varint(3).raw({0x4a, 0x05, 0x28}).raw({1, 2, 3, 4}),
       ReadFailure::LengthPastEnd},
      {"member 1 as varint", Bytes{}.varint(1, 1), ReadFailure::WrongWireType},
      {"market id as length-delimited", market(Bytes{}.message(9, Bytes{}.text(5, "1"))),
       ReadFailure::WrongWireType},
      {"remove as varint", market(Bytes{}.message(3, Bytes{}.message(1, Bytes{}.varint(4, 1)))),
       ReadFailure::WrongWireType},
      {"subscription member as varint",
       Bytes{}.message(5, Bytes{}.message(4, Bytes{}.varint(1, 0))), ReadFailure::WrongWireType},
      {"fixed64 field as varint", Bytes{}.message(3, Bytes{}.message(2, Bytes{}.varint(1, 1))),
       ReadFailure::WrongWireType},
      {"invalid UTF-8 in an unread string",
       Bytes{}.message(5, Bytes{}.text(1, std::string_view("\xc3\x28", 2))),
       ReadFailure::InvalidUtf8},
      {"overlong UTF-8", market(Bytes{}.message(9, Bytes{}.text(1, "\xc0\xaf"))),
       ReadFailure::InvalidUtf8},
      {"UTF-8 surrogate", market(Bytes{}.message(2, Bytes{}.text(4, "\xed\xa0\x80"))),
       ReadFailure::InvalidUtf8},
      {"truncated UTF-8",
       market(Bytes{}.message(4, Bytes{}.message(1, Bytes{}.text(8, "1\xe2\x82")))),
       ReadFailure::InvalidUtf8},
      {"end group outside a group", Bytes{}.tag(11, 4), ReadFailure::UnmatchedEndGroup},
      {"nested group", Bytes{}.tag(11, 3).tag(12, 3).tag(12, 4).tag(11, 4),
       ReadFailure::NestedGroup},
      {"unterminated group", Bytes{}.tag(11, 3).varint(1, 1), ReadFailure::Truncated},
      {"bad tag inside a group", Bytes{}.tag(11, 3).raw({0x00}), ReadFailure::InvalidTag},
      {"failure deep inside",
       market(Bytes{}.message(12, Bytes{}.message(2, Bytes{}.message(4, Bytes{}.varint(1, 1))))),
       ReadFailure::WrongWireType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of(c.bytes), c.failure) << c.name;
  }
}

TEST(StreamMessage, FailureDescriptionNamesMessageAndField) {
  const auto message =
      StreamMessage::parse(market(Bytes{}.message(9, Bytes{}.text(5, "1"))).span());
  ASSERT_FALSE(message);
  // The text names the innermost message, not the envelope or the market message around it. Wire
  // type 2 is what text() wrote where market_id needs a varint.
  EXPECT_EQ(message.error().describe(), "MarketInfo: unexpected wire type (field 5, wire type 2)");
}

TEST(StreamMessage, ValidUtf8IsAccepted) {
  // Sequences of two, three and four bytes follow one another and then plain ASCII, so the check
  // has to handle each length and find its way back to single bytes.
  const auto m = market_of(parsed(market(Bytes{}.message(
      9, Bytes{}.text(1, "BTC\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 long ascii tail")))));
  EXPECT_EQ(m.market.string_1, "BTC\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 long ascii tail");
}

TEST(StreamMessage, ManyRepeatedEntriesAreRead) {
  Bytes snapshot;
  // Each empty level takes two bytes, a tag and a zero length, so the snapshot body is 200,000
  // bytes long and its own length needs a varint of three bytes.
  for (int i = 0; i < 100000; ++i) snapshot.message(1, Bytes{});
  const auto m = market_of(parsed(market(Bytes{}.message(2, snapshot))));
  EXPECT_EQ(std::get<OrderBookSnapshot>(m.payload).bids.size(), 100000u);
}

// Every message type, written by the generated classes and read back by the strict reader.
TEST(StreamMessage, RoundTripsOfMarketPayloads) {
  namespace w = vantorra::wire;
  // Each pair holds the message to encode and what reading it must give. Fields left unset in the
  // first have to read as empty text or 0 in the second.
  std::vector<std::pair<w::MarketMessage, MarketMessage>> cases;
  {
    w::MarketMessage m;
    auto& info = *m.mutable_market();
    info.set_string_1("a");
    info.set_string_2("b");
    info.set_uint64_3(3);
    info.set_uint64_4(4);
    info.set_market_id(42);
    auto& s = *m.mutable_order_book_snapshot();
    auto* bid = s.add_bids();
    bid->set_price("10.5");
    bid->set_amount("2");
    auto* ask = s.add_asks();
    ask->set_price("11");
    ask->set_amount("0.25");
    s.set_string_4("x");
    s.set_seq_num(-3);
    cases.push_back({m,
                     {.market = {"a", "b", 3, 4, 42},
                      .payload = OrderBookSnapshot{{{"10.5", "2"}}, {{"11", "0.25"}}, "x", -3}}});
  }
  {
    w::MarketMessage m;
    auto& d = *m.mutable_order_book_delta();
    auto* set = d.mutable_bids()->add_set_levels();
    set->set_price("1");
    set->set_amount("2");
    // levels_2 lands in the second list of a side, apart from the set levels, and its unset amount
    // reads as an empty text.
    d.mutable_bids()->add_levels_2()->set_price("3");
    d.mutable_asks()->add_remove("4");
    d.mutable_asks()->add_remove("5");
    d.set_string_4("y");
    d.set_seq_num(9);
    cases.push_back({m,
                     {.market = {},
                      .payload = OrderBookDelta{.bids = {{{"1", "2"}}, {{"3", ""}}, {}},
                                                .asks = {{}, {}, {"4", "5"}},
                                                .string_4 = "y",
                                                .seq_num = 9}}});
  }
  {
    w::MarketMessage m;
    auto& s = *m.mutable_spread();
    s.set_timestamp(-2000);
    // The bid has a price alone and the ask an amount alone, so a reader that mixed up the sides
    // or the two texts would not give the expected value.
    s.mutable_bid()->set_price("1");
    s.mutable_ask()->set_amount("2");
    cases.push_back({m, {.market = {}, .payload = SpreadUpdate{-2000, {"1", ""}, {"", "2"}}}});
  }
  {
    w::MarketMessage m;
    auto& l = *m.mutable_liquidity();
    l.set_uint64_1(1);
    l.mutable_bid()->mutable_depth_4()->set_base("5");
    l.mutable_bid()->mutable_depth_10()->set_quote("6");
    l.mutable_ask()->mutable_depth_1()->set_base("7");
    LiquidityUpdate expected{.uint64_1 = 1, .bid = {}, .ask = {}};
    // depths counts from zero, so depth_4 is depths[3] and depth_10 is depths[9].
    expected.bid.depths[3].base = "5";
    expected.bid.depths[9].quote = "6";
    expected.ask.depths[0].base = "7";
    cases.push_back({m, {.market = {}, .payload = expected}});
  }
  {
    w::MarketMessage m;
    auto* t = m.mutable_trades()->add_trades();
    t->set_uint64_2(2);
    t->set_price("100");
    t->set_amount("0.5");
    t->set_timestamp(1500000000123456789);
    t->set_string_11("id");
    t->set_side(w::TRADE_SIDE_SELL);
    // A trade without fields is still an entry: the expected list ends with a default one.
    m.mutable_trades()->add_trades();
    cases.push_back({m,
                     {.market = {},
                      .payload = TradesUpdate{
                          {{2, "100", "0.5", 1500000000123456789, "id", TradeSide::Sell}, {}}}}});
  }
  {
    w::MarketMessage m;
    auto* c = m.mutable_intervals()->add_intervals();
    c->set_close_time(1000);
    c->mutable_ohlc()->set_open("1");
    c->mutable_ohlc()->set_high("2");
    c->mutable_ohlc()->set_low("0.5");
    c->mutable_ohlc()->set_close("1.5");
    c->set_uint32_4(4);
    c->set_volume_base("10");
    c->set_volume_quote("20");
    c->set_period("60");
    cases.push_back(
        {m,
         {.market = {},
          .payload = IntervalsUpdate{{{1000, {"1", "2", "0.5", "1.5"}, 4, "10", "20", "60"}}}}});
  }
  {
    w::MarketMessage m;
    auto& s = *m.mutable_summary();
    // The fields get values that differ from one another, so two that were swapped in the reader
    // would show up in the comparison.
    s.set_uint32_8(8);
    s.set_last("1");
    s.set_high("2");
    s.set_low("3");
    s.set_volume_base("4");
    s.set_volume_quote("5");
    s.set_change_absolute("-6");
    s.set_change_percentage("0.07");
    cases.push_back(
        {m, {.market = {}, .payload = SummaryUpdate{8, "1", "2", "3", "4", "5", "-6", "0.07"}}});
  }
  {
    w::MarketMessage m;
    m.mutable_unsupported()->set_uint64_2(2);
    m.mutable_unsupported()->set_string_4("z");
    cases.push_back({m, {.market = {}, .payload = UnsupportedPayload{2, "z"}}});
  }
  for (const auto& [written, expected] : cases) {
    SCOPED_TRACE(written.DebugString());
    // The reader takes whole frames, so the market message has to travel inside an envelope.
    w::StreamMessage envelope;
    *envelope.mutable_market_update() = written;
    const auto bytes = test::encoded(envelope);
    // parsed takes its bytes by value and stores them, so the views in the result do not depend on
    // the local bytes.
    EXPECT_EQ(market_of(parsed(bytes)), expected) << written.DebugString();
  }
}

TEST(StreamMessage, RoundTripsOfEnvelopeMembers) {
  namespace w = vantorra::wire;
  std::vector<std::pair<w::StreamMessage, StreamMessage>> cases;
  {
    w::StreamMessage m;
    m.mutable_authentication_result()->set_status(w::AUTH_STATUS_TOKEN_EXPIRED);
    cases.push_back({m, with<1>(AuthenticationResult{AuthenticationStatus::TokenExpired})});
  }
  {
    w::StreamMessage m;
    auto& o = *m.mutable_other_3();
    o.set_uint64_1(1);
    // Eight different bytes make a wrong byte order visible.
    o.mutable_message_2()->set_fixed64_1(0x0102030405060708ull);
    o.mutable_message_2()->set_uint64_3(3);
    cases.push_back({m, with<3>(OtherPayload3{1, OtherPayload3A{0x0102030405060708ull, 0, 3}})});
    // Together with the message above, b and c choose message_2, message_3 and message_4 in turn,
    // so the payload is read once in each of these forms.
    w::StreamMessage b;
    b.mutable_other_3()->mutable_message_3()->set_string_1("s");
    b.mutable_other_3()->mutable_message_3()->set_fixed64_2(~0ull);
    cases.push_back({b, with<3>(OtherPayload3{0, OtherPayload3B{"s", ~0ull}})});
    w::StreamMessage c;
    auto& c3 = *c.mutable_other_3()->mutable_message_4();
    c3.set_string_1("p");
    c3.set_uint64_2(2);
    c3.set_string_3("q");
    c3.set_string_4("r");
    cases.push_back({c, with<3>(OtherPayload3{0, OtherPayload3C{"p", 2, "q", "r"}})});
  }
  {
    w::StreamMessage m;
    // Protobuf writes a negative int32 sign-extended, as a varint of ten bytes, so this also
    // covers the cut back to 32 bits.
    m.mutable_other_4()->set_int32_1(-4);
    m.mutable_other_4()->mutable_message_2()->set_string_1("four");
    cases.push_back({m, with<4>(OtherPayload4{-4, OtherPayload4A{"four"}})});
  }
  {
    w::StreamMessage m;
    auto& r = *m.mutable_subscription_result();
    r.add_string_1("one");
    auto* entry = r.add_entries();
    entry->set_string_1("e1");
    entry->set_string_2("e2");
    entry->mutable_subscription()->mutable_stream_subscription()->set_resource("markets:1:ohlc");
    r.mutable_message_3()->add_string_1("req");
    // Calling mutable_message_3() without setting a field still selects that member; it is written
    // with length 0 and has to read as EmptyPayload, not as no payload.
    r.mutable_message_3()->add_subscriptions()->mutable_message_3();
    auto* other = r.add_subscriptions()->mutable_message_2();
    other->set_string_1("o");
    other->mutable_message_2()->set_string_4("d");
    r.add_subscriptions()->mutable_message_4()->mutable_message_2();
    SubscriptionResult expected;
    expected.string_1 = {"one"};
    expected.entries = {{"e1", "e2", Subscription{StreamSubscription{"markets:1:ohlc"}}}};
    expected.message_3.string_1 = {"req"};
    expected.message_3.subscriptions = {Subscription{EmptyPayload{}}};
    expected.subscriptions = {Subscription{OtherSubscription2{"o", {"", "", "", "d"}}},
                              Subscription{OtherSubscription4{}}};
    // message_2 was written with an empty body, so no field value shows the choice; the expected
    // value has to select alternative 2 by index.
    std::get<OtherSubscription4>(expected.subscriptions[1].payload).payload.emplace<2>();
    cases.push_back({m, with<5>(expected)});
    w::StreamMessage u;
    u.mutable_unsubscription_result()->add_string_1("gone");
    SubscriptionResult gone;
    // Member 6 has the same type as member 5, so with<6> is what tells this result from a
    // subscription result.
    gone.string_1 = {"gone"};
    cases.push_back({u, with<6>(gone)});
  }
  {
    w::StreamMessage m;
    m.mutable_other_7()->set_uint64_1(7);
    cases.push_back({m, with<7>(OtherPayload7{7})});
    w::StreamMessage t;
    t.mutable_other_10()->set_uint64_1(10);
    cases.push_back({t, with<10>(OtherPayload7{10})});
  }
  {
    w::StreamMessage m;
    auto& o = *m.mutable_other_8();
    auto& a = *o.mutable_message_1();
    a.set_uint64_1(1);
    a.set_string_2("2");
    a.set_string_3("3");
    a.set_bool_4(true);
    a.set_uint64_5(5);
    a.set_uint64_6(6);
    auto* e = o.mutable_message_2()->add_entries();
    e->set_string_1("c");
    e->set_uint64_2(2);
    e->set_uint64_3(3);
    cases.push_back(
        {m, with<8>(OtherPayload8{{1, "2", "3", true, 5, 6}, OtherPayload8B{{{"c", 2, 3}}}})});
    // This message and the next two leave message_1 unset and vary the payload beside it: a
    // summary, intervals and the unsupported form. The first part must then equal its default.
    w::StreamMessage s;
    s.mutable_other_8()->mutable_summary()->set_last("9");
    SummaryUpdate summary;
    summary.last = "9";
    cases.push_back({s, with<8>(OtherPayload8{{}, summary})});
    w::StreamMessage i;
    i.mutable_other_8()->mutable_intervals()->add_intervals()->set_period("60");
    StreamCandle candle;
    candle.period = "60";
    cases.push_back({i, with<8>(OtherPayload8{{}, IntervalsUpdate{{candle}}})});
    w::StreamMessage n;
    n.mutable_other_8()->mutable_unsupported();
    cases.push_back({n, with<8>(OtherPayload8{{}, UnsupportedPayload{}})});
  }
  {
    w::StreamMessage m;
    m.mutable_other_9()->set_bool_1(true);
    m.mutable_other_9()->set_uint64_2(2);
    m.mutable_other_9()->set_uint64_3(3);
    cases.push_back({m, with<9>(OtherPayload9{true, 2, 3})});
  }
  for (const auto& [written, expected] : cases) {
    SCOPED_TRACE(written.DebugString());
    // The body is a variant, and variants that hold different alternatives are unequal even when
    // the types match, so a member read under the wrong number does not pass.
    EXPECT_EQ(parsed(test::encoded(written)), expected) << written.DebugString();
  }
}

}  // namespace
}  // namespace stream
