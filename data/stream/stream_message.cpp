// The field tables of the server's messages: one per message type, read by wire::read_all.
#include "data/stream/stream_message.hpp"

#include "data/stream/wire_fields.hpp"

namespace stream {

// Each entry ties a protobuf field number to the member that receives it. The compiler checks the
// member but not the number, so a wrong number still builds and shows only when messages are read.
// Tables of nested messages stand before the tables that contain them, because an explicit
// specialization must be declared before anything that would instantiate the template for that
// type.
template <>
struct wire::Message<MarketInfo> {
  using M = MarketInfo;
  static constexpr const char* name = "MarketInfo";
  static constexpr std::tuple fields{field<1, &M::string_1>(), field<2, &M::string_2>(),
                                     field<3, &M::uint64_3>(), field<4, &M::uint64_4>(),
                                     field<5, &M::market_id>()};
};

template <>
struct wire::Message<Level> {
  static constexpr const char* name = "Level";
  // Numbers 1 and 2 have no entry. The numbers belong to the wire format, not to the order of the
  // members, so they must not be renumbered to close a gap.
  static constexpr std::tuple fields{field<3, &Level::price>(), field<4, &Level::amount>()};
};

template <>
struct wire::Message<OrderBookSnapshot> {
  using M = OrderBookSnapshot;
  static constexpr const char* name = "OrderBookSnapshot";
  static constexpr std::tuple fields{field<1, &M::bids>(), field<2, &M::asks>(),
                                     field<4, &M::string_4>(), field<5, &M::seq_num>()};
};

template <>
struct wire::Message<BookSideDelta> {
  using M = BookSideDelta;
  static constexpr const char* name = "BookSideDelta";
  static constexpr std::tuple fields{field<1, &M::set>(), field<2, &M::levels_2>(),
                                     field<4, &M::remove>()};
};

// Has the same four field numbers as OrderBookSnapshot. Protobuf bytes carry numbers and no names,
// so nothing inside a delta tells it from a snapshot; the field that held it has to.
template <>
struct wire::Message<OrderBookDelta> {
  using M = OrderBookDelta;
  static constexpr const char* name = "OrderBookDelta";
  static constexpr std::tuple fields{field<1, &M::bids>(), field<2, &M::asks>(),
                                     field<4, &M::string_4>(), field<5, &M::seq_num>()};
};

template <>
struct wire::Message<SpreadUpdate> {
  using M = SpreadUpdate;
  static constexpr const char* name = "SpreadUpdate";
  static constexpr std::tuple fields{field<1, &M::timestamp>(), field<2, &M::bid>(),
                                     field<3, &M::ask>()};
};

template <>
struct wire::Message<LiquidityAmount> {
  using M = LiquidityAmount;
  static constexpr const char* name = "LiquidityAmount";
  static constexpr std::tuple fields{field<1, &M::base>(), field<2, &M::quote>()};
};

template <>
struct wire::Message<LiquidityDepths> {
  static constexpr const char* name = "LiquidityDepths";
  static constexpr std::tuple fields{numbered<1, &LiquidityDepths::depths>()};
};

template <>
struct wire::Message<LiquidityUpdate> {
  using M = LiquidityUpdate;
  static constexpr const char* name = "LiquidityUpdate";
  static constexpr std::tuple fields{field<1, &M::uint64_1>(), field<2, &M::bid>(),
                                     field<3, &M::ask>()};
};

template <>
struct wire::Message<StreamTrade> {
  using M = StreamTrade;
  static constexpr const char* name = "StreamTrade";
  // The argument of ClosedEnum is the highest valid value, so `side` may be 0, 1 or 2, and 3 is
  // out of range.
  static constexpr std::tuple fields{
      field<2, &M::uint64_2>(),   field<8, &M::price>(),      field<9, &M::amount>(),
      field<10, &M::timestamp>(), field<11, &M::string_11>(), field<13, &M::side, ClosedEnum<2>>()};
};

template <>
struct wire::Message<TradesUpdate> {
  static constexpr const char* name = "TradesUpdate";
  static constexpr std::tuple fields{field<1, &TradesUpdate::trades>()};
};

template <>
struct wire::Message<Ohlc> {
  static constexpr const char* name = "Ohlc";
  static constexpr std::tuple fields{field<5, &Ohlc::open>(), field<6, &Ohlc::high>(),
                                     field<7, &Ohlc::low>(), field<8, &Ohlc::close>()};
};

template <>
struct wire::Message<StreamCandle> {
  using M = StreamCandle;
  static constexpr const char* name = "StreamCandle";
  // The prices travel as a nested message in field 2, read through the Ohlc table above, while the
  // volumes and the period sit in the candle itself.
  static constexpr std::tuple fields{field<1, &M::close_time>(),   field<2, &M::ohlc>(),
                                     field<4, &M::uint32_4>(),     field<6, &M::volume_base>(),
                                     field<7, &M::volume_quote>(), field<9, &M::period>()};
};

template <>
struct wire::Message<IntervalsUpdate> {
  static constexpr const char* name = "IntervalsUpdate";
  static constexpr std::tuple fields{field<1, &IntervalsUpdate::intervals>()};
};

template <>
struct wire::Message<SummaryUpdate> {
  using M = SummaryUpdate;
  static constexpr const char* name = "SummaryUpdate";
  // A protobuf tag is the field number times 8 plus the wire type, written as a varint. Field 15
  // gives at most 127 and fits in one byte; field 16 starts at 128 and needs two.
  static constexpr std::tuple fields{field<8, &M::uint32_8>(),
                                     field<10, &M::last>(),
                                     field<11, &M::high>(),
                                     field<12, &M::low>(),
                                     field<13, &M::volume_base>(),
                                     field<14, &M::volume_quote>(),
                                     field<15, &M::change_absolute>(),
                                     field<16, &M::change_percentage>()};
};

template <>
struct wire::Message<UnsupportedPayload> {
  using M = UnsupportedPayload;
  static constexpr const char* name = "UnsupportedPayload";
  static constexpr std::tuple fields{field<2, &M::uint64_2>(), field<4, &M::string_4>()};
};

template <>
struct wire::Message<MarketMessage> {
  using M = MarketMessage;
  static constexpr const char* name = "MarketMessage";
  // The numbers of a oneof are matched to the variant's alternatives by position, which is why
  // this list is not in ascending order: the third alternative that can be set is read from field
  // 11. Sorting the list would give that alternative field 4 instead, so the list and the variant
  // must change together.
  static constexpr std::tuple fields{field<9, &M::market>(),
                                     oneof<&M::payload, 2, 3, 11, 12, 4, 5, 6, 7>()};
};

template <>
struct wire::Message<EmptyPayload> {
  static constexpr const char* name = "EmptyPayload";
  // With no fields to read, such a message tells only that it was present; the oneof member that
  // holds it carries the meaning.
  static constexpr std::tuple<> fields{};
};

template <>
struct wire::Message<StreamSubscription> {
  static constexpr const char* name = "StreamSubscription";
  static constexpr std::tuple fields{field<1, &StreamSubscription::resource>()};
};

template <>
struct wire::Message<OtherSubscription2A> {
  using M = OtherSubscription2A;
  static constexpr const char* name = "OtherSubscription2A";
  // All four members are string views, so swapping two numbers here would compile, pass the UTF-8
  // check and put each text in the other's place.
  static constexpr std::tuple fields{field<1, &M::string_1>(), field<2, &M::string_2>(),
                                     field<3, &M::string_3>(), field<4, &M::string_4>()};
};

template <>
struct wire::Message<OtherSubscription2> {
  using M = OtherSubscription2;
  static constexpr const char* name = "OtherSubscription2";
  static constexpr std::tuple fields{field<1, &M::string_1>(), field<2, &M::message_2>()};
};

template <>
struct wire::Message<OtherSubscription4> {
  static constexpr const char* name = "OtherSubscription4";
  // Both alternatives are EmptyPayload, so std::get by type does not compile for this variant. The
  // index is the only thing that tells field 1 from field 2.
  static constexpr std::tuple fields{oneof<&OtherSubscription4::payload, 1, 2>()};
};

template <>
struct wire::Message<Subscription> {
  static constexpr const char* name = "Subscription";
  static constexpr std::tuple fields{oneof<&Subscription::payload, 1, 2, 3, 4>()};
};

template <>
struct wire::Message<SubscriptionRequest> {
  using M = SubscriptionRequest;
  static constexpr const char* name = "SubscriptionRequest";
  static constexpr std::tuple fields{field<1, &M::string_1>(), field<2, &M::subscriptions>()};
};

template <>
struct wire::Message<AuthenticationResult> {
  static constexpr const char* name = "AuthenticationResult";
  // Accepts 0 to 7 although the enum names only 0, 1 and 4. A status of 5, say, is stored without
  // an enumerator, so a switch over it must cope with unnamed values.
  static constexpr std::tuple fields{field<1, &AuthenticationResult::status, ClosedEnum<7>>()};
};

template <>
struct wire::Message<SubscriptionResultEntry> {
  using M = SubscriptionResultEntry;
  static constexpr const char* name = "SubscriptionResultEntry";
  static constexpr std::tuple fields{field<1, &M::string_1>(), field<2, &M::string_2>(),
                                     field<3, &M::subscription>()};
};

// One table serves two members of the envelope, 5 for subscribing and 6 for unsubscribing; only
// the index of `body` tells them apart. Here `string_1` is a vector and in SubscriptionResultEntry
// a single view, yet both use the same `field` entry: the member's type decides whether the field
// repeats.
template <>
struct wire::Message<SubscriptionResult> {
  using M = SubscriptionResult;
  static constexpr const char* name = "SubscriptionResult";
  static constexpr std::tuple fields{field<1, &M::string_1>(), field<2, &M::entries>(),
                                     field<3, &M::message_3>(), field<4, &M::subscriptions>()};
};

template <>
struct wire::Message<OtherPayload3A> {
  using M = OtherPayload3A;
  static constexpr const char* name = "OtherPayload3A";
  // All three members are std::uint64_t, so the type cannot show that the first is encoded as
  // eight fixed bytes and the others as varints. Fixed64 says so. The tag of field 1 is then 9 (1
  // * 8 + 1) instead of 8, and without the marker the strict reader would see the wrong wire type.
  static constexpr std::tuple fields{field<1, &M::fixed64_1, Fixed64>(), field<2, &M::uint64_2>(),
                                     field<3, &M::uint64_3>()};
};

template <>
struct wire::Message<OtherPayload3B> {
  using M = OtherPayload3B;
  static constexpr const char* name = "OtherPayload3B";
  static constexpr std::tuple fields{field<1, &M::string_1>(), field<2, &M::fixed64_2, Fixed64>()};
};

template <>
struct wire::Message<OtherPayload3C> {
  using M = OtherPayload3C;
  static constexpr const char* name = "OtherPayload3C";
  static constexpr std::tuple fields{field<1, &M::string_1>(), field<2, &M::uint64_2>(),
                                     field<3, &M::string_3>(), field<4, &M::string_4>()};
};

template <>
struct wire::Message<OtherPayload3> {
  using M = OtherPayload3;
  static constexpr const char* name = "OtherPayload3";
  // The index is not the field number here: fields 2, 3 and 4 fill indexes 1, 2 and 3, because
  // field 1 lies outside the oneof.
  static constexpr std::tuple fields{field<1, &M::uint64_1>(), oneof<&M::payload, 2, 3, 4>()};
};

template <>
struct wire::Message<OtherPayload4A> {
  static constexpr const char* name = "OtherPayload4A";
  static constexpr std::tuple fields{field<1, &OtherPayload4A::string_1>()};
};

template <>
struct wire::Message<OtherPayload4> {
  using M = OtherPayload4;
  static constexpr const char* name = "OtherPayload4";
  static constexpr std::tuple fields{field<1, &M::int32_1>(), oneof<&M::payload, 2>()};
};

template <>
struct wire::Message<OtherPayload7> {
  static constexpr const char* name = "OtherPayload7";
  // Read for both field 7 and field 10 of the envelope.
  static constexpr std::tuple fields{field<1, &OtherPayload7::uint64_1>()};
};

template <>
struct wire::Message<OtherPayload8A> {
  using M = OtherPayload8A;
  static constexpr const char* name = "OtherPayload8A";
  static constexpr std::tuple fields{field<1, &M::uint64_1>(), field<2, &M::string_2>(),
                                     field<3, &M::string_3>(), field<4, &M::bool_4>(),
                                     field<5, &M::uint64_5>(), field<6, &M::uint64_6>()};
};

template <>
struct wire::Message<OtherPayload8C> {
  using M = OtherPayload8C;
  static constexpr const char* name = "OtherPayload8C";
  static constexpr std::tuple fields{field<1, &M::string_1>(), field<2, &M::uint64_2>(),
                                     field<3, &M::uint64_3>()};
};

template <>
struct wire::Message<OtherPayload8B> {
  static constexpr const char* name = "OtherPayload8B";
  static constexpr std::tuple fields{field<1, &OtherPayload8B::entries>()};
};

template <>
struct wire::Message<OtherPayload8> {
  using M = OtherPayload8;
  static constexpr const char* name = "OtherPayload8";
  // Field 1 stands beside the oneof, so it can arrive with any of the alternatives. Field 4, for
  // example, fills index 3, a SummaryUpdate.
  static constexpr std::tuple fields{field<1, &M::message_1>(), oneof<&M::payload, 2, 3, 4, 5>()};
};

template <>
struct wire::Message<OtherPayload9> {
  using M = OtherPayload9;
  static constexpr const char* name = "OtherPayload9";
  static constexpr std::tuple fields{field<1, &M::bool_1>(), field<2, &M::uint64_2>(),
                                     field<3, &M::uint64_3>()};
};

template <>
struct wire::Message<StreamMessage> {
  static constexpr const char* name = "StreamMessage";
  // Numbers 1 to 10 in order make each index equal its field number, which the Member enum relies
  // on. A new alternative goes at the end of both the variant and this list; one put in the middle
  // would shift the indexes after it away from their Member values.
  static constexpr std::tuple fields{oneof<&StreamMessage::body, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10>()};
};

std::expected<StreamMessage, wire::ReadError> StreamMessage::parse(
    std::span<const std::uint8_t> payload) {
  wire::Reader reader(payload, wire::Message<StreamMessage>::name);
  // Read where it is returned: the envelope is large and moving it is not free.
  std::expected<StreamMessage, wire::ReadError> message(std::in_place);
  // read_all reports only success or failure, and the reason stays in the reader. On failure the
  // partly filled message is dropped, so a caller sees either a whole message or an error.
  if (!wire::read_all(reader, *message)) return std::unexpected(reader.error());
  return message;
}

}  // namespace stream
