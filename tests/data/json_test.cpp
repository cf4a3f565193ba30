#include "data/json.hpp"

#include <gtest/gtest.h>

namespace data {
namespace {

struct Inner {
  std::int64_t n = 0;
  std::string s;
};
struct Outer {
  Inner inner;
  std::vector<std::uint64_t> ids;
  std::optional<bool> flag;
  std::uint32_t extra = 7;
};
struct Level {
  Float price;
  Float amount;
};
struct OneChar {
  std::string c;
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

namespace {

TEST(Json, ObjectAndArrayFormsReadAlike) {
  auto a = json::read<Outer>(R"({"ids":[1,2],"inner":{"s":"x","n":-3},"flag":null,"zz":{"q":[1,{}]}})");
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

struct ErrorCase {
  std::string_view json;
  std::string_view message;
};

const ErrorCase kErrors[] = {
    {R"({"inner":{"n":1,"s":"a"},"ids":[],"flag":true,"ids":[]})", "duplicate field `ids`"},
    {R"({"flag":true})", "missing field `inner`"},
    {R"({"inner":{"n":1},"ids":[],"flag":true})", "missing field `s`"},
    {R"([[1,"a"],[]])", "invalid length 2, expected struct Outer with 4 elements"},
    {R"([[1,"a"],[],true,1,2])", "trailing characters"},
    {R"({"inner":[1],"ids":[],"flag":true})", "invalid length 1, expected struct Inner with 2 elements"},
    {R"("text")", "invalid type: string \"text\", expected struct Outer"},
    {R"(null)", "invalid type: null, expected struct Outer"},
    {R"({"inner":{"n":1.5,"s":""},"ids":[],"flag":true})", "invalid type: floating point `1.5`, expected i64"},
    {R"({"inner":{"n":"1","s":""},"ids":[],"flag":true})", "invalid type: string \"1\", expected i64"},
    {R"({"inner":{"n":9223372036854775808,"s":""},"ids":[],"flag":true})", "invalid value: integer `9223372036854775808`, expected i64"},
    {R"({"inner":{"n":1,"s":""},"ids":[-1],"flag":true})", "invalid value: integer `-1`, expected u64"},
    {R"({"inner":{"n":1,"s":""},"ids":[18446744073709551616],"flag":true})", "invalid value: integer `18446744073709551616`, expected u64"},
    {R"({"inner":{"n":1,"s":""},"ids":{},"flag":true})", "invalid type: map, expected a sequence"},
    {R"({"inner":{"n":1,"s":""},"ids":[],"flag":true,"extra":4294967296})", "invalid value: integer `4294967296`, expected u32"},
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

TEST(Json, MessagesGiveLineAndColumn) {
  auto r = json::read<Inner>("{\n  \"n\": true,\n \"s\": \"\"}");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "invalid type: boolean `true`, expected i64 at line 2 column 8");
}

TEST(Json, DepthIsLimited) {
  std::string deep = R"({"inner":{"n":1,"s":""},"ids":[],"flag":true,"u":)";
  deep += std::string(200, '[') + std::string(200, ']') + "}";
  auto r = json::read<Outer>(deep);
  ASSERT_FALSE(r);
  std::string ok = R"({"inner":{"n":1,"s":""},"ids":[],"flag":true,"u":)";
  ok += std::string(100, '[') + std::string(100, ']') + "}";
  EXPECT_TRUE(json::read<Outer>(ok));
  EXPECT_FALSE(json::read<std::vector<int64_t>>(std::string(100000, '[')));
}

TEST(Json, PricesAndAmountsFollowTheirRules) {
  auto a = json::read<Level>(R"({"p":"0.0730","a":"0.25"})");
  ASSERT_TRUE(a) << a.error().message;
  EXPECT_EQ(a->price, (Float{0.073, 4}));
  EXPECT_EQ(a->amount, (Float{0.25, 2}));
  auto b = json::read<Level>(R"(["1.0", 1e-9])");
  ASSERT_TRUE(b) << b.error().message;
  EXPECT_EQ(b->amount.precision, 8);
  EXPECT_EQ(json::read<Level>(R"(["1.0", 0.1])")->amount.precision, 1);
  EXPECT_EQ(json::read<Level>(R"(["1.0", 42])")->amount, (Float{42, 0}));
  EXPECT_EQ(json::read<Level>(R"(["1.0", 123456789012345678901234567890])")->amount.value, 1.2345678901234568e29);
  EXPECT_EQ(json::read<Level>(R"(["1.0", "1\u002e5"])")->amount, (Float{1.5, 1}));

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

TEST(Json, OneCharacter) {
  EXPECT_EQ(json::read<OneChar>(R"(["b"])")->c, "b");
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
  json::reserve_padding(text);
  EXPECT_EQ(json::read_in_place<Inner>(text)->n, 5);
}

}  // namespace
}  // namespace data
