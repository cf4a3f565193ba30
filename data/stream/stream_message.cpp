// One reader per message type. Each starts from the type's defaults, stores a defined field only
// when it carries its own wire type, reads every singular or oneof message afresh (the last one
// wins whole), appends repeated fields in wire order and skips fields the type does not define.
#include "data/stream/stream_message.hpp"

#include <algorithm>

namespace stream {
namespace {

using wire::Reader;

template <class T>
constexpr const char* kName = "message";
#define VANTORRA_NAME(T) \
  template <>            \
  constexpr const char* kName<T> = #T;
VANTORRA_NAME(MarketInfo)
VANTORRA_NAME(Level)
VANTORRA_NAME(OrderBookSnapshot)
VANTORRA_NAME(BookSideDelta)
VANTORRA_NAME(OrderBookDelta)
VANTORRA_NAME(SpreadUpdate)
VANTORRA_NAME(LiquidityAmount)
VANTORRA_NAME(LiquidityDepths)
VANTORRA_NAME(LiquidityUpdate)
VANTORRA_NAME(StreamTrade)
VANTORRA_NAME(TradesUpdate)
VANTORRA_NAME(Ohlc)
VANTORRA_NAME(StreamCandle)
VANTORRA_NAME(IntervalsUpdate)
VANTORRA_NAME(SummaryUpdate)
VANTORRA_NAME(UnsupportedPayload)
VANTORRA_NAME(MarketMessage)
VANTORRA_NAME(EmptyPayload)
VANTORRA_NAME(StreamSubscription)
VANTORRA_NAME(OtherSubscription2A)
VANTORRA_NAME(OtherSubscription2)
VANTORRA_NAME(OtherSubscription4)
VANTORRA_NAME(Subscription)
VANTORRA_NAME(SubscriptionRequest)
VANTORRA_NAME(AuthenticationResult)
VANTORRA_NAME(SubscriptionResultEntry)
VANTORRA_NAME(SubscriptionResult)
VANTORRA_NAME(OtherPayload3A)
VANTORRA_NAME(OtherPayload3B)
VANTORRA_NAME(OtherPayload3C)
VANTORRA_NAME(OtherPayload3)
VANTORRA_NAME(OtherPayload4A)
VANTORRA_NAME(OtherPayload4)
VANTORRA_NAME(OtherPayload7)
VANTORRA_NAME(OtherPayload8A)
VANTORRA_NAME(OtherPayload8C)
VANTORRA_NAME(OtherPayload8B)
VANTORRA_NAME(OtherPayload8)
VANTORRA_NAME(OtherPayload9)
VANTORRA_NAME(StreamMessage)
#undef VANTORRA_NAME

template <class T>
void read(Reader& r, T& m);

// A singular message field: reset, then read from this occurrence only.
template <class T>
void read_message(Reader& r, T& into) {
  into = T{};
  r.message(kName<T>, [&](Reader& inner) { read(inner, into); });
}

// One occurrence of a repeated message field. Each occurrence takes at least two bytes, so the
// rest of the body bounds the count: growing towards it (capped) spares most regrowth.
template <class List>
void append(Reader& r, List& list) {
  using T = typename List::value_type;
  if (list.size() == list.capacity()) {
    const std::size_t bound = list.size() + std::min<std::size_t>(r.remaining() / 2 + 1, 64);
    list.reserve(std::max(list.capacity() * 2, bound));
  }
  r.message(kName<T>, [&](Reader& inner) { read(inner, list.emplace_back()); });
}

// One occurrence of a oneof member: a fresh value replaces whatever member was set.
template <std::size_t I, class Variant>
void read_member(Reader& r, Variant& oneof) {
  auto& member = oneof.template emplace<I>();
  r.message(kName<std::remove_reference_t<decltype(member)>>,
            [&](Reader& inner) { read(inner, member); });
}

template <class T>
bool read_all(Reader& r, T& m) {
  while (r.next()) {
    if (!read_field(r, m)) r.skip();
  }
  return !r.failed();
}

template <class T>
void read(Reader& r, T& m) {
  read_all(r, m);
}

}  // namespace

// Each read_field stores a field the type defines and answers false for the ones it does not.
// They live in this namespace, with internal linkage, so that the readers above find them by
// argument-dependent lookup whatever their order.

static bool read_field(Reader& r, MarketInfo& m) {
  switch (r.field()) {
    case 1:
      m.string_1 = r.string();
      return true;
    case 2:
      m.string_2 = r.string();
      return true;
    case 3:
      m.uint64_3 = r.uint64();
      return true;
    case 4:
      m.uint64_4 = r.uint64();
      return true;
    case 5:
      m.market_id = r.uint64();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, Level& m) {
  switch (r.field()) {
    case 3:
      m.price = r.string();
      return true;
    case 4:
      m.amount = r.string();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OrderBookSnapshot& m) {
  switch (r.field()) {
    case 1:
      append(r, m.bids);
      return true;
    case 2:
      append(r, m.asks);
      return true;
    case 4:
      m.string_4 = r.string();
      return true;
    case 5:
      m.seq_num = r.int32();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, BookSideDelta& m) {
  switch (r.field()) {
    case 1:
      append(r, m.set);
      return true;
    case 2:
      append(r, m.levels_2);
      return true;
    case 4:
      m.remove.push_back(r.string());
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OrderBookDelta& m) {
  switch (r.field()) {
    case 1:
      read_message(r, m.bids);
      return true;
    case 2:
      read_message(r, m.asks);
      return true;
    case 4:
      m.string_4 = r.string();
      return true;
    case 5:
      m.seq_num = r.int32();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, SpreadUpdate& m) {
  switch (r.field()) {
    case 1:
      m.timestamp = r.int64();
      return true;
    case 2:
      read_message(r, m.bid);
      return true;
    case 3:
      read_message(r, m.ask);
      return true;
  }
  return false;
}

static bool read_field(Reader& r, LiquidityAmount& m) {
  switch (r.field()) {
    case 1:
      m.base = r.string();
      return true;
    case 2:
      m.quote = r.string();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, LiquidityDepths& m) {
  if (r.field() < 1 || r.field() > 10) return false;
  read_message(r, m.depths[r.field() - 1]);
  return true;
}

static bool read_field(Reader& r, LiquidityUpdate& m) {
  switch (r.field()) {
    case 1:
      m.uint64_1 = r.uint64();
      return true;
    case 2:
      read_message(r, m.bid);
      return true;
    case 3:
      read_message(r, m.ask);
      return true;
  }
  return false;
}

static bool read_field(Reader& r, StreamTrade& m) {
  switch (r.field()) {
    case 2:
      m.uint64_2 = r.uint64();
      return true;
    case 8:
      m.price = r.string();
      return true;
    case 9:
      m.amount = r.string();
      return true;
    case 10:
      m.timestamp = r.int64();
      return true;
    case 11:
      m.string_11 = r.string();
      return true;
    case 13: {
      // A closed enum: a value it does not define leaves the side as it was.
      const std::int32_t side = r.int32();
      if (side >= 0 && side <= 2) m.side = static_cast<TradeSide>(side);
      return true;
    }
  }
  return false;
}

static bool read_field(Reader& r, TradesUpdate& m) {
  if (r.field() != 1) return false;
  append(r, m.trades);
  return true;
}

static bool read_field(Reader& r, Ohlc& m) {
  switch (r.field()) {
    case 5:
      m.open = r.string();
      return true;
    case 6:
      m.high = r.string();
      return true;
    case 7:
      m.low = r.string();
      return true;
    case 8:
      m.close = r.string();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, StreamCandle& m) {
  switch (r.field()) {
    case 1:
      m.close_time = r.int64();
      return true;
    case 2:
      read_message(r, m.ohlc);
      return true;
    case 4:
      m.uint32_4 = r.uint32();
      return true;
    case 6:
      m.volume_base = r.string();
      return true;
    case 7:
      m.volume_quote = r.string();
      return true;
    case 9:
      m.period = r.string();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, IntervalsUpdate& m) {
  if (r.field() != 1) return false;
  append(r, m.intervals);
  return true;
}

static bool read_field(Reader& r, SummaryUpdate& m) {
  switch (r.field()) {
    case 8:
      m.uint32_8 = r.uint32();
      return true;
    case 10:
      m.last = r.string();
      return true;
    case 11:
      m.high = r.string();
      return true;
    case 12:
      m.low = r.string();
      return true;
    case 13:
      m.volume_base = r.string();
      return true;
    case 14:
      m.volume_quote = r.string();
      return true;
    case 15:
      m.change_absolute = r.string();
      return true;
    case 16:
      m.change_percentage = r.string();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, UnsupportedPayload& m) {
  switch (r.field()) {
    case 2:
      m.uint64_2 = r.uint64();
      return true;
    case 4:
      m.string_4 = r.string();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, MarketMessage& m) {
  auto& p = m.payload;
  switch (r.field()) {
    case 9:
      read_message(r, m.market);
      return true;
    case 2:
      read_member<1>(r, p);
      return true;
    case 3:
      read_member<2>(r, p);
      return true;
    case 11:
      read_member<3>(r, p);
      return true;
    case 12:
      read_member<4>(r, p);
      return true;
    case 4:
      read_member<5>(r, p);
      return true;
    case 5:
      read_member<6>(r, p);
      return true;
    case 6:
      read_member<7>(r, p);
      return true;
    case 7:
      read_member<8>(r, p);
      return true;
  }
  return false;
}

static bool read_field(Reader&, EmptyPayload&) { return false; }

static bool read_field(Reader& r, StreamSubscription& m) {
  if (r.field() != 1) return false;
  m.resource = r.string();
  return true;
}

static bool read_field(Reader& r, OtherSubscription2A& m) {
  switch (r.field()) {
    case 1:
      m.string_1 = r.string();
      return true;
    case 2:
      m.string_2 = r.string();
      return true;
    case 3:
      m.string_3 = r.string();
      return true;
    case 4:
      m.string_4 = r.string();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OtherSubscription2& m) {
  switch (r.field()) {
    case 1:
      m.string_1 = r.string();
      return true;
    case 2:
      read_message(r, m.message_2);
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OtherSubscription4& m) {
  switch (r.field()) {
    case 1:
      read_member<1>(r, m.payload);
      return true;
    case 2:
      read_member<2>(r, m.payload);
      return true;
  }
  return false;
}

static bool read_field(Reader& r, Subscription& m) {
  switch (r.field()) {
    case 1:
      read_member<1>(r, m.payload);
      return true;
    case 2:
      read_member<2>(r, m.payload);
      return true;
    case 3:
      read_member<3>(r, m.payload);
      return true;
    case 4:
      read_member<4>(r, m.payload);
      return true;
  }
  return false;
}

static bool read_field(Reader& r, SubscriptionRequest& m) {
  switch (r.field()) {
    case 1:
      m.string_1.push_back(r.string());
      return true;
    case 2:
      append(r, m.subscriptions);
      return true;
  }
  return false;
}

static bool read_field(Reader& r, AuthenticationResult& m) {
  if (r.field() != 1) return false;
  // A closed enum: a value outside 0 to 7 leaves the status as it was.
  const std::int32_t status = r.int32();
  if (status >= 0 && status <= 7) m.status = static_cast<AuthenticationStatus>(status);
  return true;
}

static bool read_field(Reader& r, SubscriptionResultEntry& m) {
  switch (r.field()) {
    case 1:
      m.string_1 = r.string();
      return true;
    case 2:
      m.string_2 = r.string();
      return true;
    case 3:
      read_message(r, m.subscription);
      return true;
  }
  return false;
}

static bool read_field(Reader& r, SubscriptionResult& m) {
  switch (r.field()) {
    case 1:
      m.string_1.push_back(r.string());
      return true;
    case 2:
      append(r, m.entries);
      return true;
    case 3:
      read_message(r, m.message_3);
      return true;
    case 4:
      append(r, m.subscriptions);
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OtherPayload3A& m) {
  switch (r.field()) {
    case 1:
      m.fixed64_1 = r.fixed64();
      return true;
    case 2:
      m.uint64_2 = r.uint64();
      return true;
    case 3:
      m.uint64_3 = r.uint64();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OtherPayload3B& m) {
  switch (r.field()) {
    case 1:
      m.string_1 = r.string();
      return true;
    case 2:
      m.fixed64_2 = r.fixed64();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OtherPayload3C& m) {
  switch (r.field()) {
    case 1:
      m.string_1 = r.string();
      return true;
    case 2:
      m.uint64_2 = r.uint64();
      return true;
    case 3:
      m.string_3 = r.string();
      return true;
    case 4:
      m.string_4 = r.string();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OtherPayload3& m) {
  switch (r.field()) {
    case 1:
      m.uint64_1 = r.uint64();
      return true;
    case 2:
      read_member<1>(r, m.payload);
      return true;
    case 3:
      read_member<2>(r, m.payload);
      return true;
    case 4:
      read_member<3>(r, m.payload);
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OtherPayload4A& m) {
  if (r.field() != 1) return false;
  m.string_1 = r.string();
  return true;
}

static bool read_field(Reader& r, OtherPayload4& m) {
  switch (r.field()) {
    case 1:
      m.int32_1 = r.int32();
      return true;
    case 2:
      read_member<1>(r, m.payload);
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OtherPayload7& m) {
  if (r.field() != 1) return false;
  m.uint64_1 = r.uint64();
  return true;
}

static bool read_field(Reader& r, OtherPayload8A& m) {
  switch (r.field()) {
    case 1:
      m.uint64_1 = r.uint64();
      return true;
    case 2:
      m.string_2 = r.string();
      return true;
    case 3:
      m.string_3 = r.string();
      return true;
    case 4:
      m.bool_4 = r.boolean();
      return true;
    case 5:
      m.uint64_5 = r.uint64();
      return true;
    case 6:
      m.uint64_6 = r.uint64();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OtherPayload8C& m) {
  switch (r.field()) {
    case 1:
      m.string_1 = r.string();
      return true;
    case 2:
      m.uint64_2 = r.uint64();
      return true;
    case 3:
      m.uint64_3 = r.uint64();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OtherPayload8B& m) {
  if (r.field() != 1) return false;
  append(r, m.entries);
  return true;
}

static bool read_field(Reader& r, OtherPayload8& m) {
  switch (r.field()) {
    case 1:
      read_message(r, m.message_1);
      return true;
    case 2:
      read_member<1>(r, m.payload);
      return true;
    case 3:
      read_member<2>(r, m.payload);
      return true;
    case 4:
      read_member<3>(r, m.payload);
      return true;
    case 5:
      read_member<4>(r, m.payload);
      return true;
  }
  return false;
}

static bool read_field(Reader& r, OtherPayload9& m) {
  switch (r.field()) {
    case 1:
      m.bool_1 = r.boolean();
      return true;
    case 2:
      m.uint64_2 = r.uint64();
      return true;
    case 3:
      m.uint64_3 = r.uint64();
      return true;
  }
  return false;
}

static bool read_field(Reader& r, StreamMessage& m) {
  auto& b = m.body;
  switch (r.field()) {
    case 1:
      read_member<1>(r, b);
      return true;
    case 2:
      read_member<2>(r, b);
      return true;
    case 3:
      read_member<3>(r, b);
      return true;
    case 4:
      read_member<4>(r, b);
      return true;
    case 5:
      read_member<5>(r, b);
      return true;
    case 6:
      read_member<6>(r, b);
      return true;
    case 7:
      read_member<7>(r, b);
      return true;
    case 8:
      read_member<8>(r, b);
      return true;
    case 9:
      read_member<9>(r, b);
      return true;
    case 10:
      read_member<10>(r, b);
      return true;
  }
  return false;
}

std::expected<StreamMessage, wire::ReadError> StreamMessage::parse(
    std::span<const std::uint8_t> payload) {
  Reader reader(payload, kName<StreamMessage>);
  // Read where it is returned: the envelope is large and moving it is not free.
  std::expected<StreamMessage, wire::ReadError> message(std::in_place);
  if (!read_all(reader, *message)) return std::unexpected(reader.error());
  return message;
}

}  // namespace stream
