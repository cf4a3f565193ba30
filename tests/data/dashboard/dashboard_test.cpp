/*
 * Feeds JSON texts to Dashboard::deserialize and checks the values that come out, the error
 * message, or the text that serialize() writes back. Most inputs are built in layers: board()
 * makes one board, dashboard() wraps it in the list of boards and appends further members, and
 * read() parses the whole. A result has two layers as well: the outer expected fails on a broken
 * document, and the inner optional is empty for a JSON null. Tests that look at fields therefore
 * check both layers first.
 */
#include "data/dashboard/dashboard.hpp"

#include <gtest/gtest.h>

#include <string>

#include "data/dashboard/starting_dashboard.hpp"

namespace dashboard {
namespace {

// Written in the 36-character lower-case form, so it can be compared directly with what
// to_string() returns.
constexpr std::string_view kId = "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9";

// A board whose layout is a single empty pane.
std::string board(std::string_view extra = "", std::string_view id = kId) {
  // The extra text is pasted in unchanged after the content, so it has to bring its own leading
  // comma. Passing ,"name":"again" gives the board a second name key.
  return R"({"id":")" + std::string(id) + R"(","name":"B","content":{"Module":"Empty"})" +
         std::string(extra) + "}";
}

// A dashboard of one board with the given members added.
std::string dashboard(std::string_view members, std::string_view selected = "") {
  // An empty argument stands for the default board, so an empty board text cannot be tested
  // through this helper. The members are pasted in after the boards and need a leading comma too.
  std::string b = selected.empty() ? board() : std::string(selected);
  return R"({"boards":{"previous":[],"selected":)" + b + R"(,"next":[]})" + std::string(members) +
         "}";
}

std::expected<std::optional<Dashboard>, ReadError> read(const std::string& text) {
  return Dashboard::deserialize(text);
}

struct SettingsCase {
  std::string_view members;
  double scale;
  std::uint16_t rate;
  TimeZone zone;
};

// The scale is kept within 1.0 to 4.0 and rounded to hundredths: 1.256 gives 1.26, but 1.255 gives
// 1.25 because the nearest double lies just below 1.255. The rate is kept within 1 to 30, so 0
// becomes 1 and 31 becomes 30. Missing members take 1.0, 5 and Local. The last row shows that an
// unknown key may even appear twice, which a known key may not.
constexpr SettingsCase kSettings[] = {
    {"", 1.0, 5, TimeZone::Local},
    {R"(,"scale_factor":1.256)", 1.26, 5, TimeZone::Local},
    {R"(,"scale_factor":1.255)", 1.25, 5, TimeZone::Local},
    {R"(,"scale_factor":0.5)", 1.0, 5, TimeZone::Local},
    {R"(,"scale_factor":-1)", 1.0, 5, TimeZone::Local},
    {R"(,"scale_factor":7)", 4.0, 5, TimeZone::Local},
    {R"(,"scale_factor":1e2)", 4.0, 5, TimeZone::Local},
    {R"(,"scale_factor":100000000000000000000000)", 4.0, 5, TimeZone::Local},
    {R"(,"update_rate":0)", 1.0, 1, TimeZone::Local},
    {R"(,"update_rate":31)", 1.0, 30, TimeZone::Local},
    {R"(,"update_rate":100)", 1.0, 30, TimeZone::Local},
    {R"(,"update_rate":12)", 1.0, 12, TimeZone::Local},
    {R"(,"time_zone":"Utc")", 1.0, 5, TimeZone::Utc},
    {R"(,"time_zone":{"Utc":null})", 1.0, 5, TimeZone::Utc},
    {R"(,"time_zone":"Local","color":"red","color":1)", 1.0, 5, TimeZone::Local},
};

TEST(Dashboard, ReadsTheSettingsWithTheirLimitsAndDefaults) {
  for (auto [members, scale, rate, zone] : kSettings) {
    SCOPED_TRACE(members);
    auto result = read(dashboard(members));
    // The error may be read only when the outer layer has failed, hence the condition in the
    // message.
    ASSERT_TRUE(result && *result) << members << (result ? "" : result.error().message);
    // The comparison is exact: rounding must end on the very double that the literal in the table
    // gives.
    EXPECT_EQ((*result)->scale_factor, scale) << members;
    EXPECT_EQ((*result)->update_rate, rate) << members;
    EXPECT_EQ((*result)->time_zone, zone) << members;
  }
}

struct FailCase {
  std::string text;
  std::string_view message;  // a part of the error message
};

TEST(Dashboard, RefusesBrokenDocumentsWithAReason) {
  // The rows sit close to a limit: 65536 is one more than 16 bits hold, and 5.0 is refused for the
  // rate although it is whole. An id fails when it has braces, is one digit short or has a hyphen
  // one place late. In the array form the four members come in order, so the fifth element counts
  // as trailing characters. The 1e400 row overflows a double, which fails the whole read even
  // inside a module.
  const FailCase cases[] = {
      {dashboard(R"(,"scale_factor":null)"), "expected f64"},
      {dashboard(R"(,"scale_factor":"1.5")"), "expected f64"},
      {dashboard(R"(,"update_rate":65536)"), "expected u"},
      {dashboard(R"(,"update_rate":-1)"), "expected u"},
      {dashboard(R"(,"update_rate":5.0)"), "expected u"},
      {dashboard(R"(,"update_rate":5e0)"), "expected u"},
      {dashboard(R"(,"update_rate":null)"), "expected u"},
      {dashboard(R"(,"time_zone":"utc")"), "unknown variant `utc`, expected `Local` or `Utc`"},
      {dashboard(R"(,"time_zone":{"Utc":1})"), ""},
      {dashboard(R"(,"time_zone":null)"), "variant identifier"},
      {dashboard(R"(,"scale_factor":1,"scale_factor":1)"), "duplicate field `scale_factor`"},
      {dashboard("", board("", "{0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9}")), "UUID"},
      {dashboard("", board("", "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f")), "UUID"},
      {dashboard("", board("", "0a1b2c3d4-e5f-4071-8293-a4b5c6d7e8f9")), "UUID"},
      {dashboard("", board(R"(,"name":"again")")), "duplicate field `name`"},
      {dashboard(
           "",
           R"({"id":")" + std::string(kId) +
               R"(","name":"B","content":{"Split":{"axis":"Vertical","a":{"Module":"Empty"},"b":{"Module":"Empty"}}}})"),
       "missing field `ratio`"},
      {dashboard("", R"({"id":")" + std::string(kId) +
                         R"(","name":"B","content":{"Module":"Empty","Split":{}}})"),
       ""},
      {dashboard("", R"({"id":")" + std::string(kId) + R"(","name":"B","content":"Module"})"),
       "Content"},
      {dashboard("", R"({"id":")" + std::string(kId) + R"(","name":"B","content":{"Leaf":1}})"),
       "unknown variant `Leaf`, expected `Split` or `Module`"},
      {dashboard(
           "",
           R"({"id":")" + std::string(kId) +
               R"(","name":"B","content":{"Split":{"axis":"Diagonal","ratio":0.5,"a":{"Module":"Empty"},"b":{"Module":"Empty"}}}})"),
       "unknown variant `Diagonal`, expected `Horizontal` or `Vertical`"},
      {R"({"boards":{"selected":)" + board() + R"(,"next":[]}})", "missing field `previous`"},
      {R"({"scale_factor":1})", "missing field `boards`"},
      {"[" + std::string(R"({"previous":[],"selected":)") + board() +
           R"(,"next":[]},1,5,"Local",1])",
       "trailing characters"},
      {"[]", "invalid length 0, expected struct Dashboard with 4 elements"},
      {R"({"boards":[[],)" + board() + "]}",
       "invalid length 2, expected struct SelectList with 3 elements"},
      {"5", "expected struct Dashboard"},
      {dashboard("") + " x", "trailing characters"},
      {dashboard("").substr(0, 40), ""},
      // A module whose text is cut off fails the whole read, not just the module.
      {dashboard("", R"({"id":")" + std::string(kId) +
                         R"(","name":"B","content":{"Module":{"Ticker":{"market":1}})"),
       ""},
      {dashboard("", R"({"id":")" + std::string(kId) +
                         R"(","name":"B","content":{"Module":{"Ticker":{"scale":1e400}}}})"),
       ""},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    auto result = read(text);
    ASSERT_FALSE(result) << text;
    // An empty message is found at position 0 of any text, so those rows ask only for a failure
    // that carries a position.
    EXPECT_NE(result.error().message.find(message), std::string::npos) << text << "\n"
                                                                       << result.error().message;
    EXPECT_NE(result.error().message.find(" at line "), std::string::npos)
        << result.error().message;
  }
}

TEST(Dashboard, AcceptsTheOtherForms) {
  // A null document is a successful read that holds no dashboard.
  auto null = read("null");
  ASSERT_TRUE(null);
  EXPECT_FALSE(*null);

  // An array may stand for the object, with its members in order. Only the boards are given here,
  // so the rate falls back to 5.
  auto array =
      read("[" + std::string(R"({"previous":[],"selected":)") + board() + R"(,"next":[]}])");
  ASSERT_TRUE(array && *array);
  EXPECT_EQ((*array)->update_rate, 5);

  // Ids in any accepted form are written back in the 36-character lower-case form.
  for (std::string_view id :
       {"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9", "0a1b2c3d4e5f40718293a4b5c6d7e8f9"}) {
    SCOPED_TRACE(id);
    auto result = read(dashboard("", board("", id)));
    ASSERT_TRUE(result && *result) << id;
    EXPECT_EQ((*result)->boards.selected.id.to_string(), kId);
  }
}

TEST(Dashboard, KeepsRatiosAndUnknownModules) {
  // The top split has two Horizontal splits below it: the first holds an unknown module and a
  // ticker, the second a null module and an empty pane. An axis may be a plain name or an object
  // with a null value.
  std::string content =
      R"({"Split":{"axis":{"Vertical":null},"ratio":2,"a":{"Split":{"axis":"Horizontal","ratio":-1,"a":{"Module":{"Heatmap":{"b":1.50,"a":[1]}}},"b":{"Module":{"Ticker":{"market":3}}}}},"b":{"Split":{"axis":"Horizontal","ratio":1e39,"a":{"Module":null},"b":{"Module":"Empty"}}}}})";
  auto result = read(dashboard(
      "", R"({"id":")" + std::string(kId) + R"(","name":"B","content":)" + content + "}"));
  ASSERT_TRUE(result && *result) << (result ? "" : result.error().message);
  const Content& root = (*result)->boards.selected.content;
  const auto& top = std::get<Content::Split>(root.value);
  EXPECT_EQ(top.axis, Axis::Vertical);
  // Ratios are not limited on reading: 2 and -1 are kept as they stand.
  EXPECT_EQ(top.ratio, 2.0f);
  EXPECT_EQ(std::get<Content::Split>(top.a->value).ratio, -1.0f);
  // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so it turns into
  // infinity.
  EXPECT_TRUE(std::isinf(std::get<Content::Split>(top.b->value).ratio));
  // Written back, the infinite ratio becomes the default and everything reads again.
  std::string written = (*result)->serialize().dump();
  EXPECT_NE(written.find(R"({"Module":{"Heatmap":{"a":[1],"b":1.5}}})"), std::string::npos)
      << written;
  EXPECT_NE(written.find(R"({"Module":null})"), std::string::npos) << written;
  // JSON has no number for infinity. The other two ratios are 2 and -1, so this 0.5 can only come
  // from the infinite one.
  EXPECT_NE(written.find(R"("ratio":0.5)"), std::string::npos) << written;
  auto again = read(written);
  ASSERT_TRUE(again && *again);
  EXPECT_EQ(std::get<Content::Split>(
                std::get<Content::Split>((*again)->boards.selected.content.value).b->value)
                .ratio,
            0.5f);
}

TEST(Dashboard, WritesSortedKeys) {
  // The scale is left out here and still appears in the written text with its default.
  auto result = read(dashboard(R"(,"update_rate":7,"time_zone":"Utc")"));
  ASSERT_TRUE(result && *result);
  EXPECT_EQ(
      (*result)->serialize().dump(),
      R"({"boards":{"next":[],"previous":[],"selected":{"content":{"Module":"Empty"},"id":"0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9","name":"B"}},"scale_factor":1.0,"time_zone":"Utc","update_rate":7})");
}

TEST(Dashboard, StartingDashboardSurvivesARoundTrip) {
  Dashboard start = starting_dashboard(std::nullopt);
  std::string text = start.serialize().dump();
  auto read_back = read(text);
  ASSERT_TRUE(read_back && *read_back) << (read_back ? "" : read_back.error().message);
  EXPECT_EQ(**read_back, start);
  EXPECT_EQ((*read_back)->serialize().dump(), text);
  // Ratios are held as floats and written as doubles, so 0.7 appears as 0.699999988079071. A
  // change of type or of the starting layout shows up here.
  for (std::string_view ratio :
       {"0.699999988079071", "0.3499999940395355", "0.33000001311302185"}) {
    SCOPED_TRACE(ratio);
    EXPECT_NE(text.find(std::string("\"ratio\":") + std::string(ratio)), std::string::npos)
        << ratio;
  }
}

TEST(Dashboard, NestingStopsAt127Levels) {
  // The dashboard is level 1, "boards" 2, the board 3, its content 4: a module's value of n
  // nested arrays reaches level 4 + n.
  auto nested = [](int levels) {
    std::string open, close;
    // Both brackets are added in one step, so the text is balanced and depth alone decides the
    // outcome.
    for (int i = 0; i < levels; ++i) open += '[', close += ']';
    return dashboard("", R"({"id":")" + std::string(kId) + R"(","name":"B","content":{"Module":)" +
                             open + close + "}}");
  };
  // 4 + 123 is 127, the last level allowed; one more array makes 128.
  EXPECT_TRUE(read(nested(123)));
  EXPECT_FALSE(read(nested(124)));
}

TEST(Dashboard, HostileInputGivesErrorsNotCrashes) {
  const std::string cases[] = {
      "",
      "{",
      "[[[[",
      "\"\xff\"",
      std::string(1000, '['),
      "{\"boards\":" + std::string(500, '{'),
      dashboard("", board(",\"x\":18446744073709551616")),
      dashboard(R"(,"update_rate":18446744073709551616)"),
      dashboard(R"(,"scale_factor":-1e400)"),
  };
  // The results are dropped: these inputs only have to return without a crash or an exception.
  for (const auto& text : cases) (void)read(text);
  // The number is 2 to the power of 64, one more than 64 bits hold. Under an unknown key it must
  // not fail the read.
  auto big = read(dashboard("", board(",\"x\":18446744073709551616")));
  EXPECT_TRUE(big) << (big ? "" : big.error().message);
}

}  // namespace
}  // namespace dashboard
