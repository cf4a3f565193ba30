/*
 * Checks that JSON text becomes typed records, or an error with its reason and place. Small
 * structs are tied to their JSON keys by `json::Record` specializations, which must stand in
 * namespace `data` and before the first read of their type, so the unnamed namespace is closed for
 * them and opened again. The tests then read literal texts and compare values or messages. One
 * group reads the same text twice, with a shared switch turned on for the second read, and depends
 * on that switch being off again afterwards.
 */
#include "data/json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace data {
namespace {

struct Inner {
  std::int64_t n = 0;
  std::string s;
};
// Covers a nested record, a list, an optional and a defaulted member. `flag` may be null, yet the
// array form is refused when it ends before `flag`.
struct Outer {
  Inner inner;
  std::vector<std::uint64_t> ids;
  std::optional<bool> flag;
  // Not zero, so a test can tell a member left out from one that was cleared.
  std::uint32_t extra = 7;
};
struct Level {
  Float price;
  Float amount;
};
struct OneChar {
  std::string c;
};
// Gathers many kinds of member, so that short documents can try the range and form of one value at
// a time; all but `p` may be left out.
struct Mixed {
  Float p;
  Float a;
  std::string s;
  std::string c;
  bool b = false;
  std::int64_t i = 0;
  std::int32_t j = 0;
  std::uint64_t u = 0;
  std::uint16_t w = 0;
  MarketId m;
};
// Not read whole by a scan (an optional member): its list is.
struct MixedList {
  std::vector<Mixed> list;
  std::optional<bool> o;
};
// Holds a list of its own type, so its documents can nest as deep as a test wants.
struct Node {
  std::vector<Node> children;
};

}  // namespace

template <>
struct json::Record<Inner> {
  static constexpr std::string_view name = "Inner";
  static constexpr std::array fields = {json::field<&Inner::n>("n"), json::field<&Inner::s>("s")};
};
template <>
struct json::Record<Outer> {
  static constexpr std::string_view name = "Outer";
  // The order here is also the order of the array form: `[[-3,"x"],[1,2],true,9]` fills `inner`,
  // `ids`, `flag` and `extra`. Moving an entry changes which arrays are accepted.
  static constexpr std::array fields = {
      json::field<&Outer::inner>("inner"), json::field<&Outer::ids>("ids"),
      json::field<&Outer::flag>("flag"), json::optional_field<&Outer::extra>("extra")};
};
template <>
struct json::Record<Level> {
  static constexpr std::string_view name = "Level";
  static constexpr std::array fields = {
      json::field<&Level::price>("p"), json::field<&Level::amount, json::FloatNumberOrString>("a")};
};
template <>
struct json::Record<OneChar> {
  static constexpr std::string_view name = "OneChar";
  static constexpr std::array fields = {json::field<&OneChar::c, json::Char>("c")};
};

template <>
struct json::Record<Mixed> {
  static constexpr std::string_view name = "Mixed";
  // The last key is far longer than the others; documents below also give it one letter short and
  // twice over.
  static constexpr std::array fields = {
      json::field<&Mixed::p>("p"),
      json::optional_field<&Mixed::a, json::FloatNumberOrString>("a"),
      json::optional_field<&Mixed::s>("s"),
      json::optional_field<&Mixed::c, json::Char>("c"),
      json::optional_field<&Mixed::b>("b"),
      json::optional_field<&Mixed::i>("i"),
      json::optional_field<&Mixed::j>("j"),
      json::optional_field<&Mixed::u>("u"),
      json::optional_field<&Mixed::w>("w"),
      json::optional_field<&Mixed::m>("a longer key, past sixteen bytes")};
};
template <>
struct json::Record<MixedList> {
  static constexpr std::string_view name = "MixedList";
  static constexpr std::array fields = {json::field<&MixedList::list>("list"),
                                        json::optional_field<&MixedList::o>("o")};
};
template <>
struct json::Record<Node> {
  static constexpr std::string_view name = "Node";
  static constexpr std::array fields = {json::field<&Node::children>("c")};
};

namespace {

TEST(Json, ObjectAndArrayFormsReadAlike) {
  // The keys come out of declared order, and `zz` belongs to no member: both are accepted, the
  // unknown value being skipped whole.
  auto a =
      json::read<Outer>(R"({"ids":[1,2],"inner":{"s":"x","n":-3},"flag":null,"zz":{"q":[1,{}]}})");
  ASSERT_TRUE(a) << a.error().message;
  EXPECT_EQ(a->inner.n, -3);
  EXPECT_EQ(a->inner.s, "x");
  EXPECT_EQ(a->ids, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_FALSE(a->flag);
  EXPECT_EQ(a->extra, 7u);
  auto b = json::read<Outer>(R"( [[-3,"x"],[1,2],true,9] )");
  ASSERT_TRUE(b) << b.error().message;
  EXPECT_EQ(b->inner.s, "x");
  EXPECT_EQ(b->flag, true);
  EXPECT_EQ(b->extra, 9u);
  auto c = json::read<Outer>(R"([[-3,"x"],[],false])");  // a trailing member with a default
  ASSERT_TRUE(c) << c.error().message;
  EXPECT_EQ(c->extra, 7u);
}

// `message` needs to be just a part of the error text. An empty one is found in any text, so its
// row checks that the read fails and names a line, not why.
struct ErrorCase {
  std::string_view json;
  std::string_view message;
};

// The integers out of range lie one past a type's limit: 9223372036854775808 is 2^63, one above
// the largest i64, 18446744073709551616 is 2^64 and 4294967296 is 2^32. The rows with `u` hold a
// key that `Outer` lacks, which shows that skipped values must be well formed too.
const ErrorCase kErrors[] = {
    {R"({"inner":{"n":1,"s":"a"},"ids":[],"flag":true,"ids":[]})", "duplicate field `ids`"},
    {R"({"flag":true})", "missing field `inner`"},
    {R"({"inner":{"n":1},"ids":[],"flag":true})", "missing field `s`"},
    {R"([[1,"a"],[]])", "invalid length 2, expected struct Outer with 4 elements"},
    {R"([[1,"a"],[],true,1,2])", "trailing characters"},
    {R"({"inner":[1],"ids":[],"flag":true})",
     "invalid length 1, expected struct Inner with 2 elements"},
    {R"("text")", "invalid type: string \"text\", expected struct Outer"},
    {R"(null)", "invalid type: null, expected struct Outer"},
    {R"({"inner":{"n":1.5,"s":""},"ids":[],"flag":true})",
     "invalid type: floating point `1.5`, expected i64"},
    {R"({"inner":{"n":"1","s":""},"ids":[],"flag":true})",
     "invalid type: string \"1\", expected i64"},
    {R"({"inner":{"n":9223372036854775808,"s":""},"ids":[],"flag":true})",
     "invalid value: integer `9223372036854775808`, expected i64"},
    {R"({"inner":{"n":1,"s":""},"ids":[-1],"flag":true})",
     "invalid value: integer `-1`, expected u64"},
    {R"({"inner":{"n":1,"s":""},"ids":[18446744073709551616],"flag":true})",
     "invalid value: integer `18446744073709551616`, expected u64"},
    {R"({"inner":{"n":1,"s":""},"ids":{},"flag":true})", "invalid type: map, expected a sequence"},
    {R"({"inner":{"n":1,"s":""},"ids":[],"flag":true,"extra":4294967296})",
     "invalid value: integer `4294967296`, expected u32"},
    {R"({"inner":{"n":1,"s":""},"ids":[],"flag":true} x)", "trailing characters"},
    {R"({"inner":{"n":1,"s":""},"ids":[],"flag":true}})", ""},
    {R"({"inner":{"n":1,"s":""},"ids":[],"flag":tru})", "expected value"},
    {R"({"inner":{"n":1,"s":""},"ids":[],"flag":true,"u":tru})", "expected value"},
    {R"({"inner":{"n":1,"s":""},"ids":[],"flag":true,"u":01})", "invalid number"},
    {R"({"inner":{"n":1,"s":""},"ids":[],"flag":true,"u":"\q"})", ""},
    {R"({"inner":{"n":1,"s":""},"ids":[],"flag":true,"u":[1,2)", ""},
    {"", ""},
    {"   ", ""},
    {"{\"inner\":{\"n\":1,\"s\":\"\xff\"},\"ids\":[],\"flag\":true}", ""},
    {"{\"inner\":{\"n\":1,\"s\":\"a\nb\"},\"ids\":[],\"flag\":true}", ""},
};

TEST(Json, ErrorsAreValuesWithTheirReason) {
  for (const auto& c : kErrors) {
    SCOPED_TRACE(c.json);
    auto r = json::read<Outer>(c.json);
    ASSERT_FALSE(r) << c.json;
    EXPECT_NE(r.error().message.find(c.message), std::string::npos)
        << c.json << " gave " << r.error().message;
    EXPECT_NE(r.error().message.find(" at line "), std::string::npos) << r.error().message;
  }
}

// Values are quoted by their first 200 bytes: a reply decides how long they are, and messages
// end up in error texts and logs.
TEST(Json, MessagesQuoteOnlyTheStartOfALongValue) {
  const std::string digits(1 << 20, '9');
  // The two-byte character takes bytes 200 and 201, so a cut after 200 bytes would split it; the
  // quote is expected to stop at 199.
  const std::string letters = std::string(199, 'a') + "\xc3\xa9" + std::string(1 << 20, 'b');
  const struct {
    std::string json;
    std::string quoted;
  } cases[] = {
      {digits, "invalid value: integer `" + digits.substr(0, 200) + "`, expected i64"},
      {"1." + digits, "invalid type: floating point `1." + digits.substr(0, 198) + "`"},
      {"\"" + letters + "\"", "invalid type: string \"" + letters.substr(0, 199) + "\", expected"},
  };
  for (const auto& c : cases) {
    auto r = json::read<std::int64_t>(c.json);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message.starts_with(c.quoted)) << r.error().message.substr(0, 300);
    EXPECT_LT(r.error().message.size(), 300u);
  }
}

TEST(Json, MessagesGiveLineAndColumn) {
  // Columns count from 1: on the second line two spaces, the key, its colon and a space fill
  // columns 1 to 7, so `true` starts at 8.
  auto r = json::read<Inner>("{\n  \"n\": true,\n \"s\": \"\"}");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "invalid type: boolean `true`, expected i64 at line 2 column 8");
}

TEST(Json, DepthIsLimited) {
  std::string deep = R"({"inner":{"n":1,"s":""},"ids":[],"flag":true,"u":)";
  // The nesting sits under an unknown key, so the limit holds for skipped values as well. With the
  // outer object this reaches 201 levels, against 101 in the accepted text below.
  deep += std::string(200, '[') + std::string(200, ']') + "}";
  auto r = json::read<Outer>(deep);
  ASSERT_FALSE(r);
  std::string ok = R"({"inner":{"n":1,"s":""},"ids":[],"flag":true,"u":)";
  ok += std::string(100, '[') + std::string(100, ']') + "}";
  EXPECT_TRUE(json::read<Outer>(ok));
  // These arrays never close, so the text is wrong at any limit; what counts is that the read
  // returns an error and does not run out of stack.
  EXPECT_FALSE(json::read<std::vector<int64_t>>(std::string(100000, '[')));
}

TEST(Json, PricesAndAmountsFollowTheirRules) {
  // Precision is the count of decimals as written, trailing zeros included: `0.0730` gives 4,
  // `0.25` gives 2.
  auto a = json::read<Level>(R"({"p":"0.0730","a":"0.25"})");
  ASSERT_TRUE(a) << a.error().message;
  EXPECT_EQ(a->price, (Float{0.073, 4}));
  EXPECT_EQ(a->amount, (Float{0.25, 2}));
  // For bare numbers, 1e-9 is expected with precision 8, 0.1 with 1 and 42 with 0. The 30-digit
  // integer rounds to the nearest double.
  auto b = json::read<Level>(R"(["1.0", 1e-9])");
  ASSERT_TRUE(b) << b.error().message;
  EXPECT_EQ(b->amount.precision, 8);
  EXPECT_EQ(json::read<Level>(R"(["1.0", 0.1])")->amount.precision, 1);
  EXPECT_EQ(json::read<Level>(R"(["1.0", 42])")->amount, (Float{42, 0}));
  EXPECT_EQ(json::read<Level>(R"(["1.0", 123456789012345678901234567890])")->amount.value,
            1.2345678901234568e29);
  EXPECT_EQ(json::read<Level>(R"(["1.0", "1\u002e5"])")->amount, (Float{1.5, 1}));

  // Values of the wrong type are echoed without their spaces, as in the array row, and 1e400 lies
  // beyond the largest double, about 1.8e308. An escape is refused in `price`, though `amount`
  // takes one above.
  const ErrorCase errors[] = {
      {R"([1.5, "1"])", "invalid type: floating point `1.5`, expected a string without escapes"},
      {R"(["1\u002e5", "1"])", "invalid type: string \"1.5\", expected a string without escapes"},
      {R"(["", "1"])", "cannot parse float from empty string"},
      {R"(["abc", "1"])", "invalid float literal"},
      {R"(["1", "abc"])", "invalid string"},
      {R"(["1", null])", "unexpected value: null"},
      {R"(["1", true])", "unexpected value: true"},
      {R"(["1", [1, {"a" : "b"}]])", "unexpected value: [1,{\"a\":\"b\"}]"},
      {R"(["1", 1e400])", "number out of range"},
  };
  for (const auto& c : errors) {
    SCOPED_TRACE(c.json);
    auto r = json::read<Level>(c.json);
    ASSERT_FALSE(r) << c.json;
    EXPECT_NE(r.error().message.find(c.message), std::string::npos)
        << c.json << " gave " << r.error().message;
  }
}

// Compares bits, because == calls 0.0 and -0.0 equal and a NaN unequal to itself, and texts of
// both kinds occur in the documents below.
bool same(const Float& a, const Float& b) {
  return std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value) &&
         a.precision == b.precision;
}
// The two `Float` members go through the bitwise overload; the ties of the others use ==. A member
// added to `Mixed` must be added here, or a difference in it goes unseen.
bool same(const Mixed& a, const Mixed& b) {
  return same(a.p, b.p) && same(a.a, b.a) &&
         std::tie(a.s, a.c, a.b, a.i, a.j, a.u, a.w, a.m) ==
             std::tie(b.s, b.c, b.b, b.i, b.j, b.u, b.w, b.m);
}
bool same(const std::vector<Mixed>& a, const std::vector<Mixed>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Mixed& x, const Mixed& y) { return same(x, y); });
}
bool same(const MixedList& a, const MixedList& b) { return same(a.list, b.list) && a.o == b.o; }
std::size_t depth(const Node& node) {
  std::size_t most = 0;
  for (const Node& child : node.children) most = std::max(most, depth(child));
  return most + 1;
}
// Depth is enough here because the documents are single chains, with one child per level at most.
bool same(const Node& a, const Node& b) { return depth(a) == depth(b); }

// Reads `text` with the scans of common shapes and by the general path alone: the same values
// (bit for bit) or the same error text.
template <class T>
void read_both_ways(const std::string& text) {
  auto fast = json::read<T>(text);
  // Cleared again right after the read and before the first assertion: a failed ASSERT returns
  // from this function, and a switch left on would make later comparisons test the general path
  // against itself.
  json::detail::general_path_only = true;
  auto general = json::read<T>(text);
  json::detail::general_path_only = false;
  // On a mismatch exactly one side holds an error, and the message prints that one.
  ASSERT_EQ(fast.has_value(), general.has_value())
      << (fast ? general.error().message : fast.error().message);
  if (!fast) {
    EXPECT_EQ(fast.error().message, general.error().message);
    return;
  }
  EXPECT_TRUE(same(*fast, *general));
}

// The scans of common value shapes must give exactly what the general path gives.
TEST(Json, ShortcutsReadAsTheGeneralPath) {
  const std::string_view documents[] = {
      R"({"p":"0.0731","a":"1.50000000","s":"x","c":"b","b":true,"i":-9223372036854775808,)"
      R"("j":-2147483648,"u":18446744073709551615,"w":65535,)"
      R"("a longer key, past sixteen bytes":7})",
      R"(["1","2","s","c",false,1,2,3,4,5])",
      R"({"p":"1","i":9223372036854775807})",
      R"({"p":"1","i":9223372036854775808})",
      R"({"p":"1","i":-9223372036854775809})",
      R"({"p":"1","j":2147483648})",
      R"({"p":"1","u":18446744073709551616})",
      R"({"p":"1","w":65536})",
      R"({"p":"1","u":-0})",
      R"({"p":"1","i":-0})",
      R"({"p":"1","i":01})",
      R"({"p":"1","i":1.0})",
      R"({"p":"1","i":1e2})",
      R"({"p":"1","i":12345678901234567890123})",
      R"({"p":"1","i":1x})",
      R"({"p":"1","i":-})",
      R"({"p":"1","i" : 5 })",
      R"({"p":"-0.0"})",
      R"({"p":"+5."})",
      R"({"p":".5"})",
      R"({"p":"."})",
      R"({"p":"-"})",
      R"({"p":""})",
      R"({"p":"1e5"})",
      R"({"p":"inf"})",
      R"({"p":"-NaN"})",
      R"({"p":"9007199254740993"})",
      R"({"p":"0.12345678901234567890"})",
      R"({"p":"12345678901.12345678"})",
      R"({"p":"123456789012.1234567"})",
      R"({"p":"1.1234567890123"})",
      R"({"p":"1\u002e5"})",
      R"({"p":"1.5 "})",
      R"({"p":" 1.5"})",
      R"({"p":"1","a":"1\u002e5"})",
      R"({"p":"1","a":"-1.25"})",
      R"({"p":"1","a":1.25})",
      R"({"p":1.5})",
      R"({"p":"1","s":"a\"b"})",
      R"({"p":"1","s":"0123456789abcdefghij"})",
      R"({"p":"1","s":"\\"})",
      R"({"p":"1","s":5})",
      "{\"p\":\"1\",\"c\":\"\xc3\xa9\"}",
      R"({"p":"1","c":"ab"})",
      R"({"p":"1","c":""})",
      R"({"p":"1","c":"\u00e9"})",
      R"({"p":"1","b":truex})",
      R"({"p":"1","b":false })",
      R"({"p":"1","b":null})",
      R"({"p":"1","\u0070":"2"})",
      R"({"\u0070":"2"})",
      R"({"pp":"1"})",
      R"({"p":"1","":1,"p\u0000":1,"s\"":1})",
      R"({"p":"1","a longer key, past sixteen bytes":1,"a longer key, past sixteen bytes":2})",
      R"({"p":"1","a longer key, past sixteen byte":1})",
      R"({"a":"1","p":"2","p":"3"})",
  };
  // Each document as the whole document, as the elements of a list that is the document, and
  // inside a list in a record read by the general path.
  for (std::string_view document : documents) {
    std::string text(document);
    SCOPED_TRACE(text);
    read_both_ways<Mixed>(text);
    read_both_ways<std::vector<Mixed>>("[" + text + ",\n " + text + "]");
    read_both_ways<MixedList>(R"({"list":[ )" + text + " ] }");
    // One `]` too many: when the document is good the list reads in full, and the fault comes
    // right after it.
    read_both_ways<MixedList>(R"({"list":[)" + text + "]]}");
  }
  // A record holding a list of itself, nested up to the limit and past it: each level is an object
  // and an array.
  constexpr int kDeepest = int(json::detail::kMaxDepth) / 2;
  for (int levels : {kDeepest - 1, kDeepest, kDeepest + 1}) {
    SCOPED_TRACE(levels);
    std::string deep;
    // Two levels give `{"c":[{"c":[]}]}`, which is four deep, hence the halved limit above.
    for (int i = 0; i < levels; ++i) deep += R"({"c":[)";
    for (int i = 0; i < levels; ++i) deep += "]}";
    read_both_ways<Node>(deep);
  }
  // Keys spelled with escapes are still the record's keys, and still repeat.
  EXPECT_EQ(json::read<Mixed>(R"({"\u0070":"2.5"})")->p, (Float{2.5, 1}));
  // The escaped key fills columns 10 to 17 and its colon 18, so column 19 is where the second
  // value begins.
  auto repeated = json::read<Mixed>(R"({"p":"1","\u0070":"2"})");
  ASSERT_FALSE(repeated);
  EXPECT_EQ(repeated.error().message, "duplicate field `p` at line 1 column 19");
}

TEST(Json, OneCharacter) {
  EXPECT_EQ(json::read<OneChar>(R"(["b"])")->c, "b");
  // One character means one code point, not one byte: this one takes two bytes in UTF-8.
  EXPECT_EQ(json::read<OneChar>(R"(["\u00e9"])")->c, "\xc3\xa9");
  EXPECT_FALSE(json::read<OneChar>(R"([""])"));
  EXPECT_FALSE(json::read<OneChar>(R"(["ab"])"));
  EXPECT_FALSE(json::read<OneChar>(R"([1])"));
}

TEST(Json, TopLevelScalarsAndInPlaceReading) {
  EXPECT_EQ(json::read<std::uint64_t>(" 42 "), 42u);
  EXPECT_FALSE(json::read<std::uint64_t>("42 43"));
  EXPECT_EQ(json::read<std::string>(R"("a\nb")"), "a\nb");
  std::string text = R"({"n":5,"s":"q"})";
  // In these tests an in-place read comes after `reserve_padding` on the same string, in that
  // order.
  json::reserve_padding(text);
  EXPECT_EQ(json::read_in_place<Inner>(text)->n, 5);
}

// A large document gives its parser memory back afterwards; reads after it, large or small,
// copied or in place, still see their own text.
TEST(Json, LargeAndSmallDocumentsAlternate) {
  // A count of 3 gives `["0","1","2"]`, so each element shows its own index and text left from an
  // earlier document would stand out.
  auto list_of = [](std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + '"';
    return text + "]";
  };
  for (std::size_t count : {100'000u, 3u, 200'000u, 1u}) {
    SCOPED_TRACE(count);
    std::string text = list_of(count);
    auto copied = json::read<std::vector<std::string>>(text);
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->size(), count);
    EXPECT_EQ(copied->back(), std::to_string(count - 1));
    json::reserve_padding(text);
    auto in_place = json::read_in_place<std::vector<std::string>>(text);
    ASSERT_TRUE(in_place);
    EXPECT_EQ(*in_place, *copied);
  }
  // A failed large read must leave nothing behind either: the small read after it still succeeds.
  EXPECT_FALSE(json::read<std::vector<std::string>>(list_of(100'000) + "]"));
  EXPECT_EQ(json::read<std::vector<std::string>>(R"(["x"])"), std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace data
