/*
 * Sends configuration messages to a loaded dashboard screen and checks what becomes of the focused
 * pane. A message goes through Panel::send, which moves a manual clock and reports whether the
 * screen recorded a change and whether it marked its subscriptions as pending. The tests then read
 * the pane's state and the editor beside it, since a text can change in the editor while the
 * stored value stays. Cases cover choosing a kind and a market, resetting settings, watch list
 * edits, number and text limits, and options that do not fit the pane. The last two tests check
 * plain helper functions without a screen.
 */
#include <gtest/gtest.h>

#include "src/screen/dashboard/configuration_editor.hpp"
#include "src/screen/dashboard/configuration_view.hpp"
#include "src/screen/dashboard/module_state.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "tests/dashboard/board_fixture.hpp"
#include "tests/dashboard/market_fixture.hpp"
#include "tests/dashboard/recording_effects.hpp"

namespace dashboard {
namespace {

using namespace std::chrono_literals;
using namespace dashboard::testing;
using visualization::PaneState;
using C = ConfigureMessage;
using M = DashboardMessage;

// A loaded screen on a manual clock whose board holds the given modules side by side, the first
// focused, with a small catalogue.
struct Panel {
  // The order of these members matters, since they are initialised from top to bottom: now refers
  // into effects, screen receives effects, and the constructor body needs the catalogue.
  std::shared_ptr<RecordingEffects> effects = std::make_shared<RecordingEffects>();
  // A reference, not a copy, so that moving now also moves the clock held by the effects the
  // screen was given.
  ui::Instant& now = effects->clock;
  data::ClientIdentity identity;
  DashboardScreen screen{effects};
  // The ids 87, 88 and 89 are the ones to pass to listed(). Some tests also count on there being
  // exactly three markets, and on the query "eth" being typed against them.
  data::Catalogue catalogue = catalogue_of(
      {market(87, "exa:btcusd", 0), market(88, "exa:ethusd", 1), market(89, "exb:solusd", 2)});

  // Without a second module the board is a single leaf. With two, a test that wants the other pane
  // must move the focus on the grid itself.
  explicit Panel(Module first, std::optional<Module> second = std::nullopt) {
    Dashboard d;
    d.boards.selected =
        Board{Uuid{}, "Main",
              second ? split(Axis::Vertical, 0.5f, leaf(first), leaf(*second)) : leaf(first)};
    screen.update(identity, M{M::Loaded{LoadedDashboard{nullptr, catalogue, std::move(d), now}}});
  }

  // What one message caused: stamped means that the screen's changed_at equals the time of that
  // message, subscribed that the subscriptions became pending after being cleared just before it.
  struct Result {
    bool stamped = false;
    bool subscribed = false;
  };
  // Sends one message a second after the last; tells whether it stamped and subscribed.
  Result send(ConfigureMessage message) {
    // The step forward makes the time of this message new. Without it, a changed_at left by the
    // previous message would equal now, and an ignored message would look like an edit.
    now += 1s;
    // Cleared first because loading or an earlier message may have left the flag set, which would
    // then be credited to this message.
    screen.loaded->subscriptions_pending = false;  // no sender: a sent set shows as pending
    screen.update(identity, M{M::Configuration{*board().grid.active(), std::move(message)}});
    return {screen.changed_at == now, screen.loaded->subscriptions_pending};
  }
  // Looked up anew at each call, as are pane() and editor(), so a test that moves the focus gets
  // the newly focused pane from the next call.
  ActiveBoard& board() { return screen.loaded->board; }
  PaneState& pane() { return board().grid.get(*board().grid.active())->state; }
  template <class Kind>
  Kind& module() {
    // std::get throws when the pane holds another kind, so reading the state through here also
    // checks the kind.
    return std::get<Kind>(pane().state);
  }
  // Brings the board's editor in line with the focused pane before returning it. Tests move the
  // focus directly on the grid, so board().editor read without this call could still belong to the
  // pane focused before.
  ConfigurationEditor& editor() {
    configuration_target(board(), screen.loaded->market_index);
    return *board().editor;
  }
  // Null when the editor is in another form, for example the options while a test asks for the
  // module picker.
  template <class Variant>
  Variant* editor_as() {
    return std::get_if<Variant>(&editor().value);
  }
  // Null in two cases: the editor shows the picker instead of options, or the options are those of
  // another module kind. A non-null result therefore proves both the form and the kind.
  template <class Controls>
  Controls* controls() {
    auto* options = editor_as<ConfigurationEditor::Options>();
    return options ? std::get_if<Controls>(&options->controls) : nullptr;
  }
  const data::Market& listed(std::uint64_t id) { return catalogue.at(data::MarketId{id}); }
};

// Takes the ids as given, with their order, repeats and number, so a test can start from a list
// that the AddMarket message would refuse to build. The label differs from the empty default,
// which makes a reset visible.
Module watch_list_of(std::vector<std::uint64_t> ids) {
  WatchList list;
  for (auto id : ids) list.markets.push_back(MarketId{id});
  list.label = "Mine";
  return Module{std::move(list)};
}

// Filling an empty pane takes two messages. The kind is merely remembered in the picker, with the
// pane still Empty and nothing stamped; the market then creates the chart with default settings,
// and the editor changes from picker to options.
TEST(ConfigurationUpdate, AnEmptyPaneGetsAChartOnceItsMarketIsChosen) {
  Panel p(Module{});
  ASSERT_TRUE(p.editor_as<ConfigurationEditor::ModulePicker>());
  EXPECT_FALSE(p.editor_as<ConfigurationEditor::ModulePicker>()->pending);

  auto r = p.send(C{C::Picker{PickerMessage{PickerMessage::Kind{ModulePick::CandleChart}}}});
  EXPECT_FALSE(r.stamped);
  EXPECT_FALSE(r.subscribed);
  EXPECT_EQ(p.pane().kind(), ModuleKind::Empty);
  // Fetched again after the message rather than kept from before it. The pointer is tested before
  // pending is, so a missing picker fails the assertion instead of being dereferenced.
  auto* picker = p.editor_as<ConfigurationEditor::ModulePicker>();
  ASSERT_TRUE(picker && picker->pending);
  EXPECT_EQ(picker->pending->kind, ModuleKind::Chart);
  EXPECT_EQ(picker->pending->markets.entries().size(), 3U);

  r = p.send(C{C::Picker{PickerMessage{PickerMessage::Market{p.listed(88)}}}});
  EXPECT_TRUE(r.stamped);
  EXPECT_TRUE(r.subscribed);
  const auto& chart = p.module<visualization::CandleChart>();
  EXPECT_EQ(chart.market, MarketId{88});
  EXPECT_EQ(chart.interval_width, 8.0f);
  EXPECT_EQ(chart.interval, data::Interval::OneDay);
  EXPECT_EQ(chart.offset, 3);
  EXPECT_TRUE(p.controls<ChartControls>());
}

// These two kinds are created by the first message, with no pending step. The pane starts as an
// Unknown module holding JSON, which shows that such a pane accepts picker messages as an Empty
// one does.
TEST(ConfigurationUpdate, TextAndWatchListNeedNoMarket) {
  for (const auto pick : {ModulePick::Text, ModulePick::WatchList}) {
    SCOPED_TRACE(fmt(pick));
    Panel p(Module{Module::Unknown{nlohmann::json{{"future", 1}}}});
    const auto r = p.send(C{C::Picker{PickerMessage{PickerMessage::Kind{pick}}}});
    EXPECT_TRUE(r.stamped && r.subscribed);
    EXPECT_EQ(p.pane().kind(), kind_of_pick(pick));
    EXPECT_TRUE(p.editor_as<ConfigurationEditor::Options>());
  }
}

// A market alone does not say what to build, so the pane stays Empty and no change is recorded.
TEST(ConfigurationUpdate, AMarketWithoutPendingKindIsIgnored) {
  Panel p(Module{});
  const auto r = p.send(C{C::Picker{PickerMessage{PickerMessage::Market{p.listed(87)}}}});
  EXPECT_FALSE(r.stamped);
  EXPECT_EQ(p.pane().kind(), ModuleKind::Empty);
}

// Going from a chart to another market kind carries over market 87 and nothing else; the new
// module has its own defaults. The chart's width, interval and style are set to unusual values to
// start from a pane that was clearly edited.
TEST(ConfigurationUpdate, ChangingTheKindKeepsTheMarketWithFreshDefaults) {
  Module chart{
      Module::Chart{MarketId{87}, 20.0f, data::Interval::OneHour, ChartStyle::HighLowClose}};
  {
    Panel p(chart);
    EXPECT_TRUE(p.send(C{C::ChangeKind{ModulePick::OrderBook}}).stamped);
    const auto& book = p.module<PaneState::OrderBook>();
    EXPECT_EQ(book.market, MarketId{87});
    EXPECT_EQ(book.bar_mode, BarMode::Combined);
    EXPECT_EQ(book.orientation, Orientation::Horizontal);
    EXPECT_FALSE(book.grouping);
    EXPECT_TRUE(p.controls<OrderBookControls>());
  }
  const struct {
    ModulePick pick;
    ModuleKind kind;
  } rows[] = {{ModulePick::Summary, ModuleKind::Summary},
              {ModulePick::TickChart, ModuleKind::TickChart},
              {ModulePick::Ticker, ModuleKind::Ticker},
              {ModulePick::TimeSales, ModuleKind::TimeSales}};
  for (const auto& row : rows) {
    SCOPED_TRACE(fmt(row.pick));
    Panel p(chart);
    const auto r = p.send(C{C::ChangeKind{row.pick}});
    EXPECT_TRUE(r.stamped && r.subscribed);
    EXPECT_EQ(p.pane().kind(), row.kind);
    EXPECT_EQ(markets_of(p.pane()).front(), MarketId{87});
  }
  {
    // With several markets to choose from, the first in list order is kept: {89, 88} gives 89, not
    // the lower id.
    Panel p(watch_list_of({89, 88}));
    p.send(C{C::ChangeKind{ModulePick::Ticker}});
    EXPECT_EQ(p.module<PaneState::Ticker>().market, MarketId{89});  // the list's first
  }
}

// Picking the kind the pane already has is a reset, not a message without effect. A chart returns
// to width 8 and one-day candles but keeps its market.
TEST(ConfigurationUpdate, ChoosingTheOwnKindAgainResetsItsSettings) {
  {
    Panel p(Module{Module::Chart{MarketId{87}, 20.0f, data::Interval::OneHour}});
    p.editor();
    auto* before = p.controls<ChartControls>();
    p.send(C{C::ChangeKind{ModulePick::CandleChart}});
    const auto& chart = p.module<visualization::CandleChart>();
    EXPECT_EQ(chart.market, MarketId{87});
    EXPECT_EQ(chart.interval_width, 8.0f);
    EXPECT_EQ(chart.interval, data::Interval::OneDay);
    EXPECT_EQ(p.controls<ChartControls>(), before);  // the same editor
  }
  {
    // For a watch list the markets count as settings, so the reset empties them along with the
    // label and the column choice.
    Panel p(watch_list_of({87, 88}));
    p.send(C{C::ChangeKind{ModulePick::WatchList}});
    const auto& list = p.module<PaneState::WatchList>();
    EXPECT_TRUE(list.markets.empty());
    EXPECT_EQ(list.label, "");
    EXPECT_EQ(list.visibility, Visibility{});
  }
  {
    // The texts of the number inputs show the defaults again.
    Panel p(Module{Module::OrderBook{MarketId{87}, data::Float{0.5, 1}}});
    EXPECT_EQ(p.controls<OrderBookControls>()->grouping, "0.5");
    p.send(C{C::ChangeKind{ModulePick::OrderBook}});
    EXPECT_EQ(p.controls<OrderBookControls>()->grouping, "");
    // The two resets differ in what they show: a grouping that is not set appears as an empty
    // text, while the default minimum amount appears as "0".
    Panel q(Module{
        Module::TimeSales{.market = MarketId{87}, .minimum_amount_value = data::Float{2.5, 1}}});
    EXPECT_EQ(q.controls<TimeSalesControls>()->minimum_amount, "2.5");
    q.send(C{C::ChangeKind{ModulePick::TimeSales}});
    EXPECT_EQ(q.controls<TimeSalesControls>()->minimum_amount, "0");
  }
}

// The old text module stays in place while the picker waits for a market, and nothing is stamped
// or subscribed. It is replaced when market 89 arrives, by a ticker with the default spread row.
TEST(ConfigurationUpdate, AMarketKindForAPaneWithoutMarketWaitsInThePicker) {
  Panel p(Module{Text{"hello", 2.0f, true}});
  const auto r = p.send(C{C::ChangeKind{ModulePick::Ticker}});
  EXPECT_FALSE(r.stamped || r.subscribed);
  EXPECT_EQ(p.module<PaneState::Text>().content, "hello");
  auto* picker = p.editor_as<ConfigurationEditor::ModulePicker>();
  ASSERT_TRUE(picker && picker->pending);
  EXPECT_EQ(picker->pending->kind, ModuleKind::Ticker);
  p.send(C{C::Picker{PickerMessage{PickerMessage::Market{p.listed(89)}}}});
  EXPECT_EQ(p.module<PaneState::Ticker>().market, MarketId{89});
  EXPECT_TRUE(p.module<PaneState::Ticker>().show_spread);
}

// Unlike ChangeKind, choosing a market replaces the market and leaves the rest: the width stays 20
// instead of returning to 8. The subscriptions must still be renewed for the new market.
TEST(ConfigurationUpdate, SelectingAMarketKeepsTheSettingsAndTheEditor) {
  Panel p(Module{Module::Chart{MarketId{87}, 20.0f, data::Interval::OneHour}});
  auto* before = p.controls<ChartControls>();
  const auto r = p.send(C{C::SelectMarket{p.listed(88)}});
  EXPECT_TRUE(r.stamped && r.subscribed);
  const auto& chart = p.module<visualization::CandleChart>();
  EXPECT_EQ(chart.market, MarketId{88});
  EXPECT_EQ(chart.interval_width, 20.0f);
  EXPECT_EQ(p.controls<ChartControls>(), before);
}

TEST(ConfigurationUpdate, WatchListsTakeEachMarketOnceAndAtMostFifty) {
  std::vector<std::uint64_t> fifty;
  // The ids run from 1000 to 1049, so 87 is not among them and the full list refuses it because of
  // its length, not as a repeat.
  for (std::uint64_t i = 0; i < 50; ++i) fifty.push_back(1000 + i);
  const struct {
    const char* name;
    std::vector<std::uint64_t> before;
    bool added;
  } rows[] = {
      {"room left", {88}, true}, {"already listed", {87, 88}, false}, {"full", fifty, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Panel p(watch_list_of(row.before));
    const auto r = p.send(C{C::AddMarket{p.listed(87)}});
    EXPECT_EQ(r.stamped, row.added);
    auto expected = row.before;
    if (row.added) expected.push_back(87);
    std::vector<std::uint64_t> now;
    for (auto id : p.module<PaneState::WatchList>().markets) now.push_back(id.value);
    EXPECT_EQ(now, expected);
    // The search field is ready for the next market.
    EXPECT_TRUE(p.editor_as<ConfigurationEditor::Options>()->markets->input.is_focused());
  }
}

// The list holds 87 twice to tell the two rules apart: removing takes out both, while moving acts
// on the first one. From {87, 88, 87, 89}, moving 87 down swaps positions 0 and 1 and gives {88,
// 87, 87, 89}, the same as moving 88 up. Moves past either end and ids not in the list change
// nothing. A mere change of order still marks the subscriptions as pending.
TEST(ConfigurationUpdate, WatchListMarketsAreRemovedAndMoved) {
  const auto ids = [](Panel& p) {
    std::vector<std::uint64_t> out;
    for (auto id : p.module<PaneState::WatchList>().markets) out.push_back(id.value);
    return out;
  };
  const struct {
    const char* name;
    ConfigureMessage message;
    std::vector<std::uint64_t> after;
    bool edited;
  } rows[] = {
      {"remove every occurrence", C{C::RemoveMarket{MarketId{87}}}, {88, 89}, true},
      {"remove an absent one", C{C::RemoveMarket{MarketId{5}}}, {87, 88, 87, 89}, false},
      {"move the first up", C{C::MoveMarketUp{MarketId{87}}}, {87, 88, 87, 89}, false},
      {"move the last down", C{C::MoveMarketDown{MarketId{89}}}, {87, 88, 87, 89}, false},
      {"move up", C{C::MoveMarketUp{MarketId{88}}}, {88, 87, 87, 89}, true},
      {"move down the first position", C{C::MoveMarketDown{MarketId{87}}}, {88, 87, 87, 89}, true},
      {"move an absent one", C{C::MoveMarketDown{MarketId{5}}}, {87, 88, 87, 89}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Panel p(watch_list_of({87, 88, 87, 89}));
    const auto r = p.send(row.message);
    EXPECT_EQ(ids(p), row.after);
    EXPECT_EQ(r.stamped, row.edited);
    EXPECT_EQ(r.subscribed, row.edited);
  }
}

// The book starts with a grouping of 2, so an empty result shows that the text removed it. Zero,
// negative, unreadable and empty texts all do so, and they count as edits too. The input keeps the
// text exactly as typed, even "abc".
TEST(ConfigurationUpdate, GroupingIsSetOnlyByAPositiveNumber) {
  const struct {
    const char* text;
    std::optional<data::Float> grouping;
  } rows[] = {{"0.5", data::Float{0.5, 1}}, {"10", data::Float{10, 0}}, {"0", std::nullopt},
              {"-1", std::nullopt},         {"abc", std::nullopt},      {"", std::nullopt}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Panel p(Module{Module::OrderBook{MarketId{87}, data::Float{2, 0}}});
    const auto r = p.send(C{C::OrderBook{OrderBookOption{OrderBookOption::Grouping{row.text}}}});
    EXPECT_TRUE(r.stamped);
    EXPECT_EQ(p.module<PaneState::OrderBook>().grouping, row.grouping);
    EXPECT_EQ(p.controls<OrderBookControls>()->grouping, row.text);
  }
}

TEST(ConfigurationUpdate, AmountTextsKeepDigitsAndPointsAndTheLastValidValue) {
  // Both amounts start at 7, which shows whether the old value survived. "12a.5" loses its letter
  // and becomes 12.5, "-3" loses its sign and becomes 3, and an empty text means 0. "." and
  // "1.2.3" pass the character filter but are not numbers, so the input shows them while the value
  // stays 7 and nothing is stamped.
  const struct {
    const char* typed;
    const char* shown;
    data::Float value;
    bool edited;
  } rows[] = {{"12a.5", "12.5", {12.5, 1}, true},
              {"", "", {0, 0}, true},
              {".", ".", {7, 0}, false},
              {"1.2.3", "1.2.3", {7, 0}, false},
              {"-3", "3", {3, 0}, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    Panel p(Module{Module::TimeSales{.market = MarketId{87},
                                     .minimum_amount_value = data::Float{7, 0},
                                     .highlight_threshold = data::Float{7, 0}}});
    using O = TimeSalesOption;
    auto r = p.send(C{C::TimeSales{O{O::MinimumAmount{row.typed}}}});
    EXPECT_EQ(r.stamped, row.edited);
    EXPECT_EQ(p.module<PaneState::TimeSales>().minimum_amount, row.value);
    EXPECT_EQ(p.controls<TimeSalesControls>()->minimum_amount, row.shown);
    r = p.send(C{C::TimeSales{O{O::HighlightThreshold{row.typed}}}});
    EXPECT_EQ(r.stamped, row.edited);
    EXPECT_EQ(p.module<PaneState::TimeSales>().highlight_threshold, row.value);
    EXPECT_EQ(p.controls<TimeSalesControls>()->highlight_threshold, row.shown);
  }
}

// Content that is too long is refused whole, not cut: after 101 bytes of 'b' the earlier 100 bytes
// of 'a' are still there. Watch list labels behave differently and are shortened to their limit.
TEST(ConfigurationUpdate, TextContentIsLimitedToAHundredBytes) {
  Panel p(Module{Text{"old"}});
  using O = TextOption;
  EXPECT_TRUE(p.send(C{C::Text{O{O::Content{std::string(100, 'a')}}}}).stamped);
  EXPECT_EQ(p.module<PaneState::Text>().content.size(), 100U);
  EXPECT_FALSE(p.send(C{C::Text{O{O::Content{std::string(101, 'b')}}}}).stamped);
  EXPECT_EQ(p.module<PaneState::Text>().content, std::string(100, 'a'));
  p.send(C{C::Text{O{O::Scale{2.5f}}}});
  p.send(C{C::Text{O{O::HideBackground{true}}}});
  EXPECT_EQ(p.module<PaneState::Text>().scale, 2.5f);
  EXPECT_TRUE(p.module<PaneState::Text>().hide_background);
}

TEST(ConfigurationUpdate, ChartOptionsDropTheSeriesAndOnlyTheIntervalResetsTheScroll) {
  using O = ChartOption;
  // The offset is the one expected afterwards. Starting from -40, a new interval sets it to 3, the
  // value a fresh chart has, and the other options leave the scroll position alone.
  const struct {
    const char* name;
    ChartOption option;
    std::int32_t offset;
  } rows[] = {
      {"interval", O{O::Interval{data::Interval::OneHour}}, 3},
      {"style", O{O::Style{ChartStyle::OpenHighLowClose}}, -40},
      {"scale type", O{O::ScaleType{ScaleType::Logarithmic}}, -40},
      {"colour mode", O{O::ColorMode{ColorMode::FourColor}}, -40},
      {"zoom", O{O::Zoom{54}}, -40},
      {"outliers", O{O::RejectOutliers{true}}, -40},
      {"Heikin-Ashi", O{O::HeikinAshi{true}}, -40},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Panel p(Module{Module::Chart{MarketId{87}}});
    // The reference is used again after the message, which relies on options changing the chart in
    // place rather than putting a new module in the pane.
    auto& chart = p.module<visualization::CandleChart>();
    chart.offset = -40;
    // Gives the chart a series, so that finding none afterwards proves the option dropped it.
    chart.series.emplace();
    EXPECT_TRUE(p.send(C{C::Chart{row.option}}).stamped);
    EXPECT_EQ(chart.offset, row.offset);
    EXPECT_FALSE(chart.series);
  }
  // Sends several options to one chart, to show that a later option does not undo an earlier one.
  Panel p(Module{Module::Chart{MarketId{87}}});
  p.send(C{C::Chart{O{O::Interval{data::Interval::OneHour}}}});
  p.send(C{C::Chart{O{O::Style{ChartStyle::OpenHighLowClose}}}});
  p.send(C{C::Chart{O{O::Zoom{54}}}});
  p.send(C{C::Chart{O{O::HeikinAshi{true}}}});
  const auto& chart = p.module<visualization::CandleChart>();
  EXPECT_EQ(chart.interval, data::Interval::OneHour);
  EXPECT_EQ(chart.variant, ChartStyle::OpenHighLowClose);
  EXPECT_FLOAT_EQ(chart.interval_width, 8.05f);  // zoom 54, to the nearest 0.05
  EXPECT_TRUE(chart.heikin_ashi);
}

TEST(ConfigurationUpdate, PlainOptionsAreStored) {
  {
    Panel p(Module{Module::TickChart{MarketId{87}}});
    using O = TickChartOption;
    // As with the candle chart, a series is put in place first, so its absence at the end has a
    // cause among these options.
    p.module<visualization::TickChart>().series.emplace();
    p.send(C{C::TickChart{O{O::DrawMode{false}}}});
    p.send(C{C::TickChart{O{O::Spacing{7}}}});
    p.send(C{C::TickChart{O{O::SpreadMode{SpreadMode::BasisPoints}}}});
    const auto& chart = p.module<visualization::TickChart>();
    EXPECT_EQ(chart.draw_mode, DrawMode::Hidden);
    EXPECT_EQ(chart.spacing, 7);
    EXPECT_EQ(chart.spread_mode, SpreadMode::BasisPoints);
    EXPECT_FALSE(chart.series);
  }
  {
    Panel p(Module{Module::Ticker{MarketId{87}}});
    using O = TickerOption;
    p.send(C{C::Ticker{O{O::Scale{3.5f}}}});
    // The spread row affects more than the drawing: hiding it marks the subscriptions as pending
    // again.
    EXPECT_TRUE(p.send(C{C::Ticker{O{O::ShowSpread{false}}}}).subscribed);
    EXPECT_EQ(p.module<PaneState::Ticker>().scale, 3.5f);
    EXPECT_FALSE(p.module<PaneState::Ticker>().show_spread);
  }
  {
    Panel p(Module{Module::OrderBook{MarketId{87}, std::nullopt}});
    using O = OrderBookOption;
    p.send(C{C::OrderBook{O{O::BarMode{BarMode::Cumulative}}}});
    p.send(C{C::OrderBook{O{O::Orientation{Orientation::Horizontal}}}});
    p.send(C{C::OrderBook{O{O::AmountInQuoteUnits{true}}}});
    const auto& book = p.module<PaneState::OrderBook>();
    EXPECT_EQ(book.bar_mode, BarMode::Cumulative);
    EXPECT_EQ(book.orientation, Orientation::Horizontal);
    EXPECT_TRUE(book.amount_in_quote_units);
  }
  {
    Panel p(Module{Module::TimeSales{MarketId{87}}});
    using O = TimeSalesOption;
    p.send(C{C::TimeSales{O{O::AccumulateAtPrice{true}}}});
    p.send(C{C::TimeSales{O{O::AmountInQuoteUnits{true}}}});
    p.send(C{C::TimeSales{O{O::ColorMode{ColorMode::FourColor}}}});
    p.send(C{C::TimeSales{O{O::Highlight{true}}}});
    const auto& sales = p.module<PaneState::TimeSales>();
    EXPECT_TRUE(sales.accumulate_at_price && sales.amount_in_quote_units && sales.highlight);
    EXPECT_EQ(sales.color_mode, ColorMode::FourColor);
  }
  {
    // A toggle flips a column from its current state, so one message each hides the venue and
    // shows the quote volume, which start the other way round.
    Panel p(watch_list_of({87}));
    using O = WatchListOption;
    p.send(C{C::WatchList{O{O::Label{"Majors"}}}});
    p.send(C{C::WatchList{O{O::ToggleColumn{Column::Venue}}}});
    p.send(C{C::WatchList{O{O::ToggleColumn{Column::VolumeQuote}}}});
    const auto& list = p.module<PaneState::WatchList>();
    EXPECT_EQ(list.label, "Majors");
    EXPECT_FALSE(list.visibility.venue);
    EXPECT_TRUE(list.visibility.volume_quote);
  }
}

// A typed label stops at 100 characters; a longer saved one is kept until edited shorter.
TEST(ConfigurationUpdate, AWatchListLabelStopsAtTheLimit) {
  // The label is set on the module before loading, because typing could not produce one of 150
  // characters.
  Module saved = watch_list_of({87});
  std::get<WatchList>(saved.value).label = std::string(150, 's');
  Panel p(saved);
  using O = WatchListOption;
  EXPECT_EQ(p.module<PaneState::WatchList>().label, std::string(150, 's'));
  EXPECT_FALSE(p.send(C{C::WatchList{O{O::Label{std::string(151, 's')}}}}).stamped);
  EXPECT_EQ(p.module<PaneState::WatchList>().label, std::string(150, 's'));
  EXPECT_TRUE(p.send(C{C::WatchList{O{O::Label{std::string(40, 'm')}}}}).stamped);
  // After the 40-character label the usual limit applies again: 40 + 80 = 120 characters are cut
  // to 100, which leaves all of the 'm' and 60 of the 'x'.
  EXPECT_TRUE(
      p.send(C{C::WatchList{O{O::Label{std::string(40, 'm') + std::string(80, 'x')}}}}).stamped);
  EXPECT_EQ(p.module<PaneState::WatchList>().label, std::string(40, 'm') + std::string(60, 'x'));
}

// The messages are valid in themselves but meant for another kind or for the picker. Even picking
// Text, which needs no market, is ignored, because this pane's editor shows options and not the
// picker. Reading the state as an order book after each message also checks that the pane was not
// replaced.
TEST(ConfigurationUpdate, OptionsOfAnotherKindAreIgnored) {
  Panel p(Module{Module::OrderBook{MarketId{87}, std::nullopt}});
  const auto before = p.module<PaneState::OrderBook>();
  const ConfigureMessage messages[] = {
      C{C::Chart{ChartOption{ChartOption::Zoom{5}}}},
      C{C::TimeSales{TimeSalesOption{TimeSalesOption::Highlight{true}}}},
      C{C::Text{TextOption{TextOption::Content{"x"}}}},
      C{C::AddMarket{p.listed(88)}},
      C{C::Picker{PickerMessage{PickerMessage::Kind{ModulePick::Text}}}},
  };
  for (const auto& message : messages) {
    SCOPED_TRACE(message.value.index());
    EXPECT_FALSE(p.send(message).stamped);
    EXPECT_EQ(p.module<PaneState::OrderBook>().market, before.market);
  }
}

TEST(ConfigurationUpdate, DoneClosesThePanelAndKeepsTheEditor) {
  Panel p(Module{Module::Chart{MarketId{87}}});
  p.screen.update(p.identity, M{M::ToggleMenu{}});
  // The mode is set directly, so the test depends on what Done does and not on how the panel is
  // opened.
  p.screen.loaded->mode.value = ScreenMode::Configure{};
  p.editor_as<ConfigurationEditor::Options>()->markets->set_query("eth");
  const auto r = p.send(C{C::Done{}});
  EXPECT_FALSE(r.stamped || r.subscribed);
  EXPECT_TRUE(p.screen.loaded->mode.is<ScreenMode::Normal>());
  EXPECT_EQ(p.editor_as<ConfigurationEditor::Options>()->markets->query(), "eth");
}

// The editor is chosen by the focused pane, so moving the focus from the chart to the text changes
// the controls without any message.
TEST(ConfigurationUpdate, TheEditorFollowsTheFocusedPane) {
  Panel p(Module{Module::Chart{MarketId{87}}}, Module{Text{"note"}});
  EXPECT_TRUE(p.controls<ChartControls>());
  auto& grid = p.board().grid;
  for (const auto& [id, pane] : grid.panes())
    if (pane.state.kind() == ModuleKind::Text) grid.focus(id);
  EXPECT_TRUE(p.controls<TextControls>());
  EXPECT_FALSE(p.editor_as<ConfigurationEditor::Options>()->markets);  // no market for a text
  // A configuration message edits the focused pane.
  p.send(C{C::Text{TextOption{TextOption::Content{"changed"}}}});
  EXPECT_EQ(p.module<PaneState::Text>().content, "changed");

  grid.unfocus();
  // With no pane focused there is nothing to configure, and the lookup gives an empty result.
  EXPECT_FALSE(configuration_target(p.board(), p.screen.loaded->market_index));
  EXPECT_FALSE(p.send(C{C::ChangeKind{ModulePick::Ticker}}).stamped);
}

TEST(ConfigurationUpdate, EditorsShareTheMarketListIndexedWhenLoaded) {
  Panel p(Module{Module::Ticker{MarketId{87}}}, Module{Module::Chart{MarketId{88}}});
  // A function rather than a stored pointer, because the market search belongs to the focused
  // pane's editor and must be looked up again after the focus moves.
  auto markets = [&p] { return &*p.editor_as<ConfigurationEditor::Options>()->markets; };
  markets()->set_query("eth");
  EXPECT_EQ(markets()->source(), p.screen.loaded->market_index);  // indexed when loaded
  auto& grid = p.board().grid;
  for (const auto& [id, pane] : grid.panes())
    if (pane.state.kind() == ModuleKind::Chart) grid.focus(id);
  ASSERT_TRUE(p.controls<ChartControls>());
  EXPECT_EQ(markets()->source(), p.screen.loaded->market_index);
  EXPECT_EQ(markets()->query(), "");
  EXPECT_EQ(markets()->results().size(), 3U);  // the other pane's query stayed with it
}

// The filter drops characters and does not interpret them. In the second text the sign, comma,
// letter, space and non-ASCII digit go, leaving 1, 5 and 3 joined as "153"; the comma does not
// become a decimal point.
TEST(ConfigurationUpdate, NumberTextsKeepDigitsAndPoints) {
  EXPECT_EQ(keep_number_chars("12a.5"), "12.5");
  EXPECT_EQ(keep_number_chars("-1,5e3 ٣"), "153");
  EXPECT_EQ(keep_number_chars(""), "");
}

// Converting there and back must return the same pick. That alone would still hold if two kinds
// were swapped in both directions, so two pairs are also checked by name. Empty and Unknown are
// not kinds one can pick, so they convert to nothing.
TEST(ConfigurationUpdate, PicksAndKindsConvertBothWays) {
  for (const auto pick : kModulePicks) {
    SCOPED_TRACE(fmt(pick));
    EXPECT_EQ(pick_of_kind(kind_of_pick(pick)), pick);
  }
  EXPECT_EQ(pick_of_kind(ModuleKind::Empty), std::nullopt);
  EXPECT_EQ(pick_of_kind(ModuleKind::Unknown), std::nullopt);
  EXPECT_EQ(kind_of_pick(ModulePick::Summary), ModuleKind::Summary);
  EXPECT_EQ(kind_of_pick(ModulePick::Ticker), ModuleKind::Ticker);
}

}  // namespace
}  // namespace dashboard
