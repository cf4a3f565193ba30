// Any bytes read twice as the same records: once with the reader's shortcuts for the common value
// shapes, once by the general path alone. Both must give the same records (bit for bit) or the
// same error text; anything else aborts.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "data/candle_fetch.hpp"
#include "data/json.hpp"
#include "data/market.hpp"
#include "data/order_book_fetch.hpp"
#include "data/request.hpp"
#include "data/summary_fetch.hpp"
#include "data/trade_fetch.hpp"

namespace {

// Every field kind that has a shortcut, a key of 16 bytes and more, one that needs escapes, and
// nesting in both record forms.
struct Leaf {
  data::Float price;
  data::Float amount;
  std::string text;
  std::string side;
  bool flag = false;
  std::int64_t i64 = 0;
  std::int32_t i32 = 0;
  std::uint64_t u64 = 0;
  std::uint32_t u32 = 0;
  std::uint16_t u16 = 0;
  std::uint8_t u8 = 0;
  data::MarketId market;
  double number = 0;
};
struct Tree {
  std::vector<Leaf> leaves;
  std::optional<Leaf> maybe;
  std::string long_key;
  std::string quoted_key;
  // The default is not zero, so a path that leaves a missing key's member alone and one that
  // zeroes it would give different records.
  std::uint32_t defaulted = 7;
};

}  // namespace

// The specialization ties members to JSON keys. It has to stand outside the unnamed namespace, and
// before the first read of a Leaf, or the primary template would be used.
template <>
struct data::json::Record<Leaf> {
  static constexpr std::string_view name = "Leaf";
  // The array deduces its type from its entries, so they must all have one type, whatever the
  // member they describe.
  static constexpr std::array fields = {json::field<&Leaf::price>("p"),
                                        json::field<&Leaf::amount, json::FloatNumberOrString>("a"),
                                        json::optional_field<&Leaf::text>("t"),
                                        json::optional_field<&Leaf::side, json::Char>("s"),
                                        json::optional_field<&Leaf::flag>("f"),
                                        json::optional_field<&Leaf::i64>("i64"),
                                        json::optional_field<&Leaf::i32>("i32"),
                                        json::optional_field<&Leaf::u64>("u64"),
                                        json::optional_field<&Leaf::u32>("u32"),
                                        json::optional_field<&Leaf::u16>("u16"),
                                        json::optional_field<&Leaf::u8>("u8"),
                                        json::optional_field<&Leaf::market>("m"),
                                        json::optional_field<&Leaf::number>("n")};
};
template <>
struct data::json::Record<Tree> {
  static constexpr std::string_view name = "Tree";
  // The fourth key is three characters long: q, a quote and a backslash. JSON text can hold the
  // last two only as escapes, so matching this key means decoding it first.
  static constexpr std::array fields = {
      json::field<&Tree::leaves>("leaves"), json::optional_field<&Tree::maybe>("maybe"),
      json::optional_field<&Tree::long_key>("a key of sixteen bytes or more"),
      json::optional_field<&Tree::quoted_key>("q\"\\"),
      json::optional_field<&Tree::defaulted>("defaulted")};
};

namespace {

using data::Float;

// Declared ahead so that the templates below find them for their elements.
bool same(const Leaf& a, const Leaf& b);
bool same(const data::Order& a, const data::Order& b);
bool same(const data::EndpointTrade& a, const data::EndpointTrade& b);
bool same(const data::ResponseMarket& a, const data::ResponseMarket& b);

// Compares the bits, because == is wrong in both directions here: it calls 0.0 and -0.0 equal, and
// a NaN unequal to itself even when both paths produced the same one.
bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
// Precision counts too: the same value read with one decimal by one path and two by the other is a
// difference.
bool same(const Float& a, const Float& b) {
  return same(a.value, b.value) && a.precision == b.precision;
}
bool same(const data::Order& a, const data::Order& b) {
  return same(a.price, b.price) && same(a.amount, b.amount);
}
// A member added to Leaf must be added here as well, or the two paths could disagree on it
// unnoticed.
bool same(const Leaf& a, const Leaf& b) {
  return same(a.price, b.price) && same(a.amount, b.amount) && a.text == b.text &&
         a.side == b.side && a.flag == b.flag && a.i64 == b.i64 && a.i32 == b.i32 &&
         a.u64 == b.u64 && a.u32 == b.u32 && a.u16 == b.u16 && a.u8 == b.u8 &&
         a.market == b.market && same(a.number, b.number);
}
// Elements are compared in order, so the same records in another order differ. The size check
// comes first because the loop indexes b by the length of a.
template <class T>
bool same(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}
// Two empty optionals are the same. Once has_value agrees, testing a alone is enough before both
// are dereferenced.
template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b) {
  return a.has_value() == b.has_value() && (!a || same(*a, *b));
}
bool same(const Tree& a, const Tree& b) {
  return same(a.leaves, b.leaves) && same(a.maybe, b.maybe) && a.long_key == b.long_key &&
         a.quoted_key == b.quoted_key && a.defaulted == b.defaulted;
}
bool same(const data::EndpointOrderBook& a, const data::EndpointOrderBook& b) {
  return same(a.asks, b.asks) && same(a.bids, b.bids) && a.seqNum == b.seqNum;
}
bool same(const data::EndpointTrade& a, const data::EndpointTrade& b) {
  return a.t == b.t && same(a.p, b.p) && same(a.a, b.a) && a.s == b.s;
}
bool same(const data::ResponseMarket& a, const data::ResponseMarket& b) {
  return a.id == b.id && a.slug == b.slug && a.exchange.name == b.exchange.name &&
         a.instrument.base == b.instrument.base && a.instrument.quote == b.instrument.quote &&
         a.active == b.active;
}
template <class T>
bool same(const data::Response<T>& a, const data::Response<T>& b) {
  return same(a.result, b.result);
}

// Reads `text` both ways; with `compare` false only the error texts and success are compared
// (for records without a comparison here).
template <class T, bool compare = true>
void both_ways(const std::string& text) {
  // The switch is shared by all reads, so it is set explicitly before each one and put back to
  // false before any comparison can return. Left at true, it would make the next record's first
  // read take the general path and compare that path with itself.
  data::json::detail::general_path_only = false;
  auto fast = data::json::read_in_place<T>(text);
  data::json::detail::general_path_only = true;
  auto general = data::json::read_in_place<T>(text);
  data::json::detail::general_path_only = false;
  // Agreement on success is checked before anything is unwrapped: below this line both results
  // hold a value or both hold an error, so looking at one tells which to take from the other.
  if (fast.has_value() != general.has_value()) std::abort();
  if (!fast) {
    if (fast.error().message != general.error().message) std::abort();
    return;
  }
  // With compare false the call to same is not even compiled, which lets record types without an
  // overload through.
  if constexpr (compare) {
    if (!same(*fast, *general)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(bytes), size);
  // Reading in place needs the spare capacity, so this comes before the reads. both_ways takes the
  // string by reference for the same reason: a copy need not keep the capacity.
  data::json::reserve_padding(text);
  using data::Response;
  // The same text is tried as every record type in turn. A text that fits none of them is still
  // useful, since both paths must then refuse it in the same words.
  both_ways<Tree>(text);
  both_ways<std::vector<Leaf>>(text);
  both_ways<Response<data::EndpointOrderBook>>(text);
  both_ways<Response<std::vector<data::EndpointTrade>>>(text);
  both_ways<Response<std::vector<data::ResponseMarket>>>(text);
  // From here on the values are not compared, so a difference inside a record that both paths
  // accept does not abort.
  both_ways<Response<data::TopOfBook>, false>(text);
  both_ways<Response<data::CandlePayload>, false>(text);
  both_ways<Response<data::ResponseResult>, false>(text);
  both_ways<Response<data::Liquidity>, false>(text);
  both_ways<data::RelevanceResponse, false>(text);
  return 0;
}
