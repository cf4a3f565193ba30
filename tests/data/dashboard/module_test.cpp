/*
 * Checks how Module reads JSON and writes it back. There are three outcomes: a known module whose
 * options fit is written with every option filled in and the keys sorted; other well-formed JSON
 * is kept as Module::Unknown and written back as parsed; malformed JSON gives an error. Most tests
 * push a text through round_trip() and compare the result, with is_unknown() to tell the first two
 * outcomes apart. The chart and watch list tests also look at the parsed values.
 */
#include "data/dashboard/module.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace dashboard {
namespace {

// Reads a module and writes it back as compact text.
std::string round_trip(std::string_view text) {
  auto module = Module::deserialize(text);
  // A failed read comes back as a text that no table row expects, so it shows up as a readable
  // mismatch.
  if (!module) return "error: " + module.error().message;
  return module->serialize().dump();
}

bool is_unknown(std::string_view text) {
  auto module = Module::deserialize(text);
  // A failed read gives false as well, so false alone does not prove that the module is known.
  return module && std::holds_alternative<Module::Unknown>(module->value);
}

struct WriteCase {
  std::string_view input;
  std::string_view written;
};

// Values may change on the way through. A scale of 1.1 is held as a float and comes out as
// 1.100000023841858, and a spacing of 12 is lowered to 9. A grouping given as the text "0.50"
// keeps its last zero, while the number 0.50 becomes "0.5". The threshold 0.123456789 is rounded
// to eight decimals, 0.12345679. Text may be given as an array whose missing elements take their
// defaults, even when it is empty.
constexpr WriteCase kKnown[] = {
    {R"({"Empty": null})", R"("Empty")"},
    {R"("Empty")", R"("Empty")"},
    {R"({"Ticker": {"market": 87}})", R"({"Ticker":{"market":87,"scale":1.0,"show_spread":true}})"},
    {R"({"Ticker": {"market": 87, "scale": 1.1}})",
     R"({"Ticker":{"market":87,"scale":1.100000023841858,"show_spread":true}})"},
    {R"({"Ticker": {"market": 87, "scale": 1.05, "show_spread": false}})",
     R"({"Ticker":{"market":87,"scale":1.0499999523162842,"show_spread":false}})"},
    // A scale beyond the single-precision range is kept out of the text: the default goes out.
    {R"({"Ticker": {"market": 87, "scale": 1e39}})",
     R"({"Ticker":{"market":87,"scale":1.0,"show_spread":true}})"},
    {R"({"Summary": {"market": 5, "extra": [1, {"x": 2}]}})", R"({"Summary":{"market":5}})"},
    {R"({"TickChart": {"market": 1, "spacing": 12}})",
     R"({"TickChart":{"draw_mode":"MarkersOnly","market":1,"spacing":9,"spread_mode":"Amount"}})"},
    {R"({"TickChart": {"market": 1, "spacing": 0, "draw_mode": "Hidden", "spread_mode": {"BasisPoints": null}}})",
     R"({"TickChart":{"draw_mode":"Hidden","market":1,"spacing":0,"spread_mode":"BasisPoints"}})"},
    {R"({"OrderBook": {"market": 2}})",
     R"({"OrderBook":{"amount_in_quote_units":false,"bar_mode":"Combined","grouping":null,"market":2,"orientation":"Vertical"}})"},
    {R"({"OrderBook": {"market": 2, "grouping": "0.50"}})",
     R"({"OrderBook":{"amount_in_quote_units":false,"bar_mode":"Combined","grouping":"0.50","market":2,"orientation":"Vertical"}})"},
    {R"({"OrderBook": {"market": 2, "grouping": 0.50, "bar_mode": "None", "orientation": "Horizontal"}})",
     R"({"OrderBook":{"amount_in_quote_units":false,"bar_mode":"None","grouping":"0.5","market":2,"orientation":"Horizontal"}})"},
    {R"({"OrderBook": {"market": 2, "grouping": "NaN"}})",
     R"({"OrderBook":{"amount_in_quote_units":false,"bar_mode":"Combined","grouping":"NaN","market":2,"orientation":"Vertical"}})"},
    {R"({"TimeSales": {"market": 3}})",
     R"({"TimeSales":{"accumulate_at_price":false,"amount_in_quote_units":false,"color_mode":"TwoColor","highlight":false,"highlight_threshold":"0","market":3,"minimum_amount_value":"0"}})"},
    {R"({"TimeSales": {"market": 3, "minimum_amount_value": 7, "highlight_threshold": "0.123456789", "color_mode": {"FourColor": null}}})",
     R"({"TimeSales":{"accumulate_at_price":false,"amount_in_quote_units":false,"color_mode":"FourColor","highlight":false,"highlight_threshold":"0.12345679","market":3,"minimum_amount_value":"7"}})"},
    {R"({"TimeSales": {"market": 3, "minimum_amount_value": "7", "highlight_threshold": 0.00001}})",
     R"({"TimeSales":{"accumulate_at_price":false,"amount_in_quote_units":false,"color_mode":"TwoColor","highlight":false,"highlight_threshold":"0.00001","market":3,"minimum_amount_value":"7"}})"},
    {R"({"Text": ["hello"]})",
     R"({"Text":{"content":"hello","hide_background":false,"scale":1.0}})"},
    {R"({"Text": []})", R"({"Text":{"content":"","hide_background":false,"scale":1.0}})"},
    {R"({"Text": {"content": "a\"b", "scale": 2, "hide_background": true}})",
     R"({"Text":{"content":"a\"b","hide_background":true,"scale":2.0}})"},
    // The later of two equal keys is the one read.
    {R"({"Ticker": {"market": 1, "market": 2}})",
     R"({"Ticker":{"market":2,"scale":1.0,"show_spread":true}})"},
    {R"({"Ticker": {"market": 1}, "Ticker": {"market": 3}})",
     R"({"Ticker":{"market":3,"scale":1.0,"show_spread":true}})"},
};

TEST(Module, KnownModulesAreWrittenWithEveryKeySorted) {
  for (auto [input, written] : kKnown) {
    SCOPED_TRACE(input);
    // The text alone would not be enough: an unknown value is written back as parsed, so a plain
    // "Empty" would look the same either way.
    EXPECT_FALSE(is_unknown(input)) << input;
    EXPECT_EQ(round_trip(input), written) << input;
  }
}

// One option that does not fit makes the whole module unknown; it is not replaced by its default.
// Null is not the same as a missing option. A spacing of 256 or 300 is refused although 12 is
// merely lowered. A grouping must not be zero or negative. Names must match exactly, including
// case and spaces, and an object naming two modules is refused. The bare name works for Empty but
// not for Ticker, which needs a market.
constexpr std::string_view kUnknown[] = {
    R"("Chart")",
    R"("Ticker")",
    R"(null)",
    R"(true)",
    R"(12)",
    R"([])",
    R"({})",
    R"({"Empty": 1})",
    R"({"Empty": {}})",
    R"({"Empty": null, "Ticker": {"market": 1}})",
    R"({"Heatmap": {"market": 1}})",
    R"({"Ticker": []})",
    R"({"Ticker": {}})",
    R"({"Ticker": {"market": "87"}})",
    R"({"Ticker": {"market": 87.0}})",
    R"({"Ticker": {"market": -1}})",
    R"({"Ticker": {"market": 1e2}})",
    R"({"Ticker": {"market": 1, "scale": "1"}})",
    R"({"Ticker": {"market": 1, "show_spread": 1}})",
    R"({"Ticker": {"market": 1, "show_spread": null}})",
    R"({"TickChart": {"market": 1, "spacing": 300}})",
    R"({"TickChart": {"market": 1, "spacing": 256}})",
    R"({"TickChart": {"market": 1, "spacing": -1}})",
    R"({"TickChart": {"market": 1, "spacing": 3.0}})",
    R"({"TickChart": {"market": 1, "draw_mode": "BasisPoints"}})",
    R"({"TickChart": {"market": 1, "draw_mode": null}})",
    R"({"TickChart": {"market": 1, "draw_mode": 0}})",
    R"({"TickChart": {"market": 1, "draw_mode": "hidden"}})",
    R"({"TickChart": {"market": 1, "draw_mode": " Hidden"}})",
    R"({"OrderBook": {"market": 1, "grouping": "0"}})",
    R"({"OrderBook": {"market": 1, "grouping": -0.5}})",
    R"({"OrderBook": {"market": 1, "grouping": "abc"}})",
    R"({"OrderBook": {"market": 1, "grouping": true}})",
    R"({"OrderBook": {"market": 1, "bar_mode": {"None": []}}})",
    R"({"OrderBook": {"market": 1, "orientation": {"Vertical": {}}}})",
    R"({"OrderBook": {"market": 1, "orientation": {}}})",
    R"({"OrderBook": {"market": 1, "orientation": {"Vertical": null, "Horizontal": null}}})",
    R"({"TimeSales": {"market": 1, "minimum_amount_value": null}})",
    R"({"TimeSales": {"market": 1, "highlight_threshold": null}})",
    R"({"TimeSales": {"market": 1, "color_mode": true}})",
    R"({"Text": "hello"})",
    R"({"Text": ["a", 1, false, 4]})",
    R"({"Text": {"content": 5}})",
    R"({"Text": null})",
};

TEST(Module, UnreadableModulesStayUnknownAndAreWrittenBackAsParsed) {
  for (std::string_view input : kUnknown) {
    SCOPED_TRACE(input);
    EXPECT_TRUE(is_unknown(input)) << input;
    // The expected text is computed from the input, so the rows can contain spaces that the
    // compact form drops.
    EXPECT_EQ(round_trip(input), nlohmann::json::parse(input).dump()) << input;
  }
}

TEST(Module, UnknownValuesKeepTheirNumberKindsAndSortTheirKeys) {
  // 100.0 keeps its decimal point and does not turn into an integer. 18446744073709551615 is the
  // largest unsigned 64-bit value and stays exact.
  EXPECT_EQ(
      round_trip(
          R"({"Heatmap": {"z": 1.50, "a": 100.0, "m": -3, "n": 18446744073709551615, "k": [true, null, "x"]}})"),
      R"({"Heatmap":{"a":100.0,"k":[true,null,"x"],"m":-3,"n":18446744073709551615,"z":1.5}})");
  // Integers beyond 64 bits are read as the nearest double.
  EXPECT_EQ(round_trip(R"({"Ticker": {"market": 18446744073709551616}})"),
            R"({"Ticker":{"market":1.8446744073709552e+19}})");
  // Such a double is fine for the scale, so this module stays known, while the market above needs
  // an integer and became unknown.
  EXPECT_EQ(round_trip(R"({"Ticker": {"market": 1, "scale": 100000000000000000000000000000}})"),
            R"({"Ticker":{"market":1,"scale":1.0000000150474662e+29,"show_spread":true}})");
  // A repeated key keeps its last value in the stored copy too.
  EXPECT_EQ(round_trip(R"({"Heatmap": {"a": 1, "a": 2}})"), R"({"Heatmap":{"a":2}})");
}

TEST(Module, OnlyMalformedJsonFailsTheRead) {
  // 1e400 is too large for a double and a lone 0xFF byte is not valid UTF-8. Both count as
  // malformed, although the text around them has the right form.
  for (std::string_view input : {R"({"Ticker": {"market": 87})", R"({"Ticker": )", "", "nul",
                                 R"({"a" 1})", "1e400", "{\"Text\": [\"\xff\"]}"}) {
    EXPECT_FALSE(Module::deserialize(input)) << input;
  }
}

TEST(Module, NestingStopsAt127Levels) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The module is the outermost value here, so all 127 levels are its own. Inside a dashboard the
  // four levels around it leave 123.
  EXPECT_TRUE(Module::deserialize(nested(127)));
  EXPECT_FALSE(Module::deserialize(nested(128)));
}

struct WidthCase {
  // Kept as text so that the exact spelling, such as 1e39, reaches the parser.
  std::string_view width;
  float read;
};

// The width is kept within 1 to 49 and rounded to the nearest 0.05. For 8.03, times 20 is 160.6,
// which rounds to 161 and gives 8.05. For 1.025 it is 20.5, and the half goes up to 21, giving
// 1.05. 1e39 is beyond the range of a float and still ends at 49.
constexpr WidthCase kWidths[] = {
    {"0.3", 1.0f},    {"0", 1.0f},      {"-5", 1.0f},    {"60", 49.0f},
    {"100", 49.0f},   {"7.98", 8.0f},   {"8.03", 8.05f}, {"12.34", 12.35f},
    {"1.025", 1.05f}, {"48.98", 49.0f}, {"1e39", 49.0f}, {"12", 12.0f},
};

TEST(ChartModule, WidthIsLimitedAndRoundedToTwentieths) {
  for (auto [width, read] : kWidths) {
    SCOPED_TRACE(width);
    std::string text = R"({"Chart": {"market": 87, "interval_width": )" + std::string(width) + "}}";
    auto module = Module::deserialize(text);
    ASSERT_TRUE(module) << width;
    // get_if returns null for another kind of module, so a width that made the chart unknown fails
    // the check below instead of throwing.
    auto* chart = std::get_if<Module::Chart>(&module->value);
    ASSERT_NE(chart, nullptr) << width;
    EXPECT_EQ(chart->interval_width, read) << width;
  }
}

TEST(ChartModule, DefaultsAndWrittenForm) {
  // Only the market is required; all the other options are filled in.
  EXPECT_EQ(
      round_trip(R"({"Chart": {"market": 87}})"),
      R"({"Chart":{"four_color":"TwoColor","heikin_ashi":false,"interval":"OneDay","interval_width":8.0,"market":87,"reject_outliers":false,"scale_type":"Linear","variant":"Candle"}})");
  // bar_width is read as another name for interval_width and written under the latter. The value
  // is rounded as usual, 8.03 to 8.05, and the unknown key is dropped.
  EXPECT_EQ(
      round_trip(
          R"({"Chart": {"market": 87, "bar_width": 8.03, "interval": {"OneWeek": null}, "four_color": "FourColor", "variant": "HighLowClose", "scale_type": "Logarithmic", "reject_outliers": true, "heikin_ashi": true, "other": {}}})"),
      R"({"Chart":{"four_color":"FourColor","heikin_ashi":true,"interval":"OneWeek","interval_width":8.050000190734863,"market":87,"reject_outliers":true,"scale_type":"Logarithmic","variant":"HighLowClose"}})");
  // In the first row both names of the width are given, which is refused even though the values
  // agree. That differs from repeating one key, where the later value is taken.
  for (std::string_view input : {
           R"({"Chart": {"market": 87, "bar_width": 12, "interval_width": 12}})",
           R"({"Chart": {"interval": "OneHour"}})",
           R"({"Chart": {"market": 87, "interval_width": "8"}})",
           R"({"Chart": {"market": 87, "reject_outliers": null}})",
           R"({"Chart": {"market": 87, "scale_type": "logarithmic"}})",
       }) {
    SCOPED_TRACE(input);
    EXPECT_TRUE(is_unknown(input)) << input;
  }
}

TEST(WatchListModule, DefaultsAndWrittenForm) {
  // An empty object is enough, since no option of a watch list is required.
  EXPECT_EQ(
      round_trip(R"({"WatchList": {}})"),
      R"({"WatchList":{"label":"","markets":[],"sorting":null,"visibility":{"change_absolute":false,"change_relative":true,"high":false,"instrument":true,"last":true,"low":false,"venue":true,"volume_base":true,"volume_quote":false}}})");
  // Object or array, plain name or object with null, either key order, with or without an unknown
  // key: each spelling must be written in this one form.
  constexpr std::string_view kLowDescending = R"({"kind":"Low","order":"d"})";
  for (std::string_view sorting :
       {R"({"kind": "Low", "order": "d"})", R"({"kind": {"Low": null}, "order": {"d": null}})",
        R"(["Low", "d"])", R"({"order": "d", "kind": "Low", "x": 1})"}) {
    std::string input = R"({"WatchList": {"sorting": )" + std::string(sorting) + "}}";
    EXPECT_NE(round_trip(input).find(kLowDescending), std::string::npos) << sorting;
  }
  // The array form of the visibility lists its nine flags in declaration order. They alternate, so
  // two neighbouring flags that were swapped would show up in the comparison. The repeated market
  // is kept twice.
  auto list = Module::deserialize(
      R"({"WatchList": {"markets": [65, 65], "label": "Mine", "visibility": [true, false, true, false, true, false, true, false, true]}})");
  ASSERT_TRUE(list);
  EXPECT_EQ(std::get<WatchList>(list->value),
            (WatchList{{MarketId{65}, MarketId{65}},
                       "Mine",
                       std::nullopt,
                       Visibility{true, false, true, false, true, false, true, false, true}}));
}

TEST(WatchListModule, BrokenOptionsLeaveTheModuleUnknown) {
  // The outer options may be left out, but what stands inside them has to be complete: a sorting
  // needs both kind and order, and the visibility needs all nine flags, so one named flag, eight
  // or ten are refused. Markets must be whole numbers written without a decimal point and not
  // negative.
  for (std::string_view options : {
           R"("sorting": {"kind": "Low"})",
           R"("sorting": {"kind": "low", "order": "d"})",
           R"("sorting": {"kind": {"Low": {}}, "order": "d"})",
           R"("sorting": ["Low"])",
           R"("sorting": ["Low", "d", "a"])",
           R"("sorting": {"kind": 3, "order": "d"})",
           R"("visibility": {"venue": true})",
           R"("visibility": [true, true, true, true, true, true, true, true])",
           R"("visibility": [true, true, true, true, true, true, true, true, true, true])",
           R"("visibility": null)",
           R"("markets": [1.5])",
           R"("markets": [-1])",
           R"("markets": [3.0])",
           R"("markets": null)",
           R"("label": null)",
           R"("label": 5)",
       }) {
    SCOPED_TRACE(options);
    std::string input = "{\"WatchList\": {" + std::string(options) + "}}";
    EXPECT_TRUE(is_unknown(input)) << options;
  }
  // The bare name is refused although an empty object is accepted.
  EXPECT_TRUE(is_unknown(R"("WatchList")"));
}

TEST(WatchListModule, KeepsEveryMarketItReads) {
  std::string markets;
  // Builds the list 0 to 59, with a comma before every number but the first.
  for (int i = 0; i < 60; ++i) markets += (i ? "," : "") + std::to_string(i);
  auto list = Module::deserialize(R"({"WatchList": {"markets": [)" + markets + "]}}");
  ASSERT_TRUE(list);
  // std::get throws if the list was read as unknown, so this line checks the kind of module as
  // well as the count.
  EXPECT_EQ(std::get<WatchList>(list->value).markets.size(), 60u);
}

}  // namespace
}  // namespace dashboard
