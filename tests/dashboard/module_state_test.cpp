/*
 * Checks that a module's settings come back unchanged from two round trips: through a live pane,
 * with pane_from_module and saved_module, and through the serialized text, with serialize and
 * deserialize. Both tests run over the same rows. The add_kind_rows overloads list the settings of
 * each kind, add_rows turns a list into sample modules, and rows_of_kinds asks for every
 * alternative of the Module variant at compile time. A setting added to an overload is therefore
 * covered by both tests.
 */
#include "src/screen/dashboard/module_state.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace dashboard {
namespace {

// A saved module whose settings a pane must carry to its next start.
struct RoundTripRow {
  // Goes into the failure trace, so it should tell the row apart from the others.
  std::string name;
  Module module;
};

// One setting of a kind, changed away from its default.
template <class Kind>
struct Changed {
  std::string_view setting;
  // Must set a value other than the default; otherwise the row would pass even if the setting were
  // dropped on the way. The fixed argument type lets the rows be written as generic lambdas.
  std::function<void(Kind&)> change;
};

// Each setting changed alone (so a value carried into the wrong field of its type, or dropped,
// shows), then every setting changed at once.
template <class Kind>
void add_rows(std::vector<RoundTripRow>& rows, std::string_view kind, const Kind& base,
              const std::vector<Changed<Kind>>& settings) {
  // Collects the changes while each single row starts again from base. The tick chart's three
  // settings thus give five rows: the base, three single changes and one with all three.
  Kind every = base;
  rows.push_back({std::string(kind) + " on its market", Module{base}});
  for (const auto& [setting, change] : settings) {
    Kind one = base;
    change(one);
    change(every);
    rows.push_back({std::string(kind) + " " + std::string(setting), Module{one}});
  }
  // Without settings, as for the summary, this row equals the first one.
  rows.push_back({std::string(kind) + " every setting", Module{every}});
}

// The result is dereferenced without a check, so the text must be a valid number.
data::Float decimal(std::string_view text) { return *data::Float::from_str(text); }

// Any id would do, since it only has to come back equal.
const MarketId kMarket{7};

// The rows of each kind: one overload per alternative of Module, so that a kind added without its
// rows does not compile (every_kind_every_setting asks for each alternative in turn).
using Rows = std::vector<RoundTripRow>;
// An empty tag that carries a type, so an overload is chosen by the exact kind without building a
// value of it.
template <class Kind>
using KindOf = std::type_identity<Kind>;

void add_kind_rows(Rows& rows, KindOf<Module::Empty>) {
  rows.push_back({"empty", Module{Module::Empty{}}});
}
// The content is a nested object, {"Later": {"x": 1}}, which has to come back whole although no
// kind matches it.
void add_kind_rows(Rows& rows, KindOf<Module::Unknown>) {
  rows.push_back({"unknown", Module{Module::Unknown{nlohmann::json{{"Later", {{"x", 1}}}}}}});
}
// Fractions such as 12.5 are exact in binary, so comparing them after the trip through text is not
// disturbed by rounding.
void add_kind_rows(Rows& rows, KindOf<Module::Chart>) {
  add_rows<Module::Chart>(rows, "chart", Module::Chart{kMarket},
                          {{"interval_width", [](auto& m) { m.interval_width = 12.5f; }},
                           {"interval", [](auto& m) { m.interval = Interval::OneWeek; }},
                           {"variant", [](auto& m) { m.variant = ChartStyle::HighLowClose; }},
                           {"four_color", [](auto& m) { m.four_color = ColorMode::FourColor; }},
                           {"scale_type", [](auto& m) { m.scale_type = ScaleType::Logarithmic; }},
                           {"reject_outliers", [](auto& m) { m.reject_outliers = true; }},
                           {"heikin_ashi", [](auto& m) { m.heikin_ashi = true; }}});
}
// Grouping starts out empty, so the base row covers the missing value and the first setting a
// present one.
void add_kind_rows(Rows& rows, KindOf<Module::OrderBook>) {
  add_rows<Module::OrderBook>(
      rows, "order book", Module::OrderBook{kMarket, std::nullopt},
      {{"grouping", [](auto& m) { m.grouping = decimal("0.5"); }},
       {"bar_mode", [](auto& m) { m.bar_mode = BarMode::Individual; }},
       {"orientation", [](auto& m) { m.orientation = Orientation::Horizontal; }},
       {"amount_in_quote_units", [](auto& m) { m.amount_in_quote_units = true; }}});
}
void add_kind_rows(Rows& rows, KindOf<Module::TickChart>) {
  add_rows<Module::TickChart>(
      rows, "tick chart", Module::TickChart{kMarket},
      {{"draw_mode", [](auto& m) { m.draw_mode = DrawMode::Hidden; }},
       {"spacing", [](auto& m) { m.spacing = 7; }},
       {"spread_mode", [](auto& m) { m.spread_mode = SpreadMode::BasisPoints; }}});
}
void add_kind_rows(Rows& rows, KindOf<Module::Ticker>) {
  add_rows<Module::Ticker>(rows, "ticker", Module::Ticker{kMarket},
                           {{"scale", [](auto& m) { m.scale = 1.75f; }},
                            {"show_spread", [](auto& m) { m.show_spread = false; }}});
}
void add_kind_rows(Rows& rows, KindOf<Module::Summary>) {
  add_rows<Module::Summary>(rows, "summary", Module::Summary{kMarket}, {});
}
// The two decimals differ, 12.5 and 300, so exchanging them would show even in the row with every
// setting.
void add_kind_rows(Rows& rows, KindOf<Module::TimeSales>) {
  add_rows<Module::TimeSales>(
      rows, "time & sales", Module::TimeSales{kMarket},
      {{"accumulate_at_price", [](auto& m) { m.accumulate_at_price = true; }},
       {"amount_in_quote_units", [](auto& m) { m.amount_in_quote_units = true; }},
       {"minimum_amount_value", [](auto& m) { m.minimum_amount_value = decimal("12.5"); }},
       {"color_mode", [](auto& m) { m.color_mode = ColorMode::FourColor; }},
       {"highlight", [](auto& m) { m.highlight = true; }},
       {"highlight_threshold", [](auto& m) { m.highlight_threshold = decimal("300"); }}});
}
void add_kind_rows(Rows& rows, KindOf<Text>) {
  add_rows<Text>(rows, "text", Text{},
                 {{"content", [](auto& m) { m.content = "Notes"; }},
                  {"scale", [](auto& m) { m.scale = 2.5f; }},
                  {"hide_background", [](auto& m) { m.hide_background = true; }}});
}
void add_kind_rows(Rows& rows, KindOf<WatchList>) {
  add_rows<WatchList>(rows, "watch list", WatchList{},
                      {{"markets",
                        [](auto& m) {
                          // Deliberately out of numeric order, so that sorting the ids on the way
                          // would be noticed.
                          m.markets = {MarketId{3}, MarketId{1}, MarketId{2}};
                        }},
                       {"label", [](auto& m) { m.label = "Majors"; }},
                       {"sorting",
                        [](auto& m) {
                          // Both the column and the direction are given, as they are saved
                          // together as one setting.
                          m.sorting = Sorting{Column::High, SortOrder::Ascending};
                        }},
                       {"venue", [](auto& m) { m.visibility.venue = false; }},
                       {"instrument", [](auto& m) { m.visibility.instrument = false; }},
                       {"last", [](auto& m) { m.visibility.last = false; }},
                       {"low", [](auto& m) { m.visibility.low = true; }},
                       {"high", [](auto& m) { m.visibility.high = true; }},
                       {"change_relative", [](auto& m) { m.visibility.change_relative = false; }},
                       {"change_absolute", [](auto& m) { m.visibility.change_absolute = true; }},
                       {"volume_base", [](auto& m) { m.visibility.volume_base = false; }},
                       {"volume_quote", [](auto& m) { m.visibility.volume_quote = true; }}});
}

// The fold over the comma operator runs from left to right, so the rows follow the order of the
// variant's alternatives.
template <std::size_t... Index>
Rows rows_of_kinds(std::index_sequence<Index...>) {
  Rows rows;
  (add_kind_rows(rows, KindOf<std::variant_alternative_t<Index, decltype(Module::value)>>{}), ...);
  return rows;
}

// Every alternative of Module, in order, each with its rows.
Rows every_kind_every_setting() {
  // The count comes from the variant itself, so a new alternative is asked for without a change
  // here.
  return rows_of_kinds(std::make_index_sequence<std::variant_size_v<decltype(Module::value)>>{});
}

// A failure shows the saved text of both sides, so it names the setting that changed.
void expect_same(const Module& got, const Module& want) {
  // Neither check stops the test, so a failure here still lets the modules themselves be compared.
  EXPECT_EQ(got.serialize().dump(), want.serialize().dump());
  // Catches a difference that the saved text would not show.
  EXPECT_EQ(got, want);
}

TEST(ModuleState, EverySettingSurvivesTheLivePane) {
  for (const RoundTripRow& row : every_kind_every_setting()) {
    SCOPED_TRACE(row.name);
    // The module is turned into a pane and straight back, with no option applied in between, so a
    // difference comes from one of these two conversions.
    expect_same(saved_module(pane_from_module(row.module)), row.module);
  }
}

TEST(ModuleState, EverySettingSurvivesTheSavedText) {
  for (const RoundTripRow& row : every_kind_every_setting()) {
    SCOPED_TRACE(row.name);
    const auto read = Module::deserialize(row.module.serialize().dump());
    // Ends the whole test at the first text that cannot be read, because the next line
    // dereferences the result; later rows are then not tried.
    ASSERT_TRUE(read.has_value());
    expect_same(*read, row.module);
  }
}

}  // namespace
}  // namespace dashboard
