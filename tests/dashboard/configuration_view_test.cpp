/*
 * Builds the configuration panel for one pane at a time and checks which texts and widgets it
 * holds and which messages its controls send. The panel tests make a Drawn, whose harness calls
 * view_configuration on the struct's own editor, catalogue, pane and palette, and then search the
 * described tree or click in it. A click hands back the messages and nothing here applies them, so
 * the pane stays as it was built. The last test needs no panel: it calls the slider functions
 * directly.
 */
#include "src/screen/dashboard/configuration_view.hpp"

#include <gtest/gtest.h>

#include "src/screen/dashboard/configuration_editor.hpp"
#include "tests/dashboard/market_fixture.hpp"
#include "ui/testing/harness.hpp"

namespace dashboard {
namespace {

using namespace dashboard::testing;
using C = ConfigureMessage;

// The panel of one pane in a side panel's width, drawn without a window.
struct Drawn {
  // Members are initialised in this order, and the order matters: the editor is made from the
  // pane's state and an index of the catalogue, and the harness comes last because its callback
  // reads all the others.
  data::Catalogue catalogue = catalogue_of(
      {market(87, "exa:btcusd", 0), market(88, "exa:ethusd", 1), market(89, "exb:solusd", 2)});
  Palette palette = Palette::from_theme(Theme{});
  BoardPane pane;
  ConfigurationEditor editor;
  ui::test::Harness<C> harness;

  // The callback captures this, so a Drawn has to stay where it was constructed; a copy or a move
  // would leave the harness drawing from the old object.
  explicit Drawn(Module module)
      : pane(BoardPane::from_module(module)),
        editor(ConfigurationEditor::create(pane.state, index_markets(catalogue))),
        harness(text_engine(), {250, 900},
                [this] { return view_configuration(editor, catalogue, pane, palette); }) {}

  bool shows(std::string_view text) const { return harness.find_text(text).has_value(); }
  // The kinds of the described widgets, in tree order.
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    collect(harness.tree(), out);
    return out;
  }
  // A parent is recorded before its children, and siblings from first to last.
  static void collect(const ui::Description& d, std::vector<std::string>& out) {
    out.emplace_back(d.kind);
    for (const auto& child : d.children) collect(child, out);
  }
  std::size_t count(std::string_view kind) const {
    const auto all = kinds();
    return static_cast<std::size_t>(std::ranges::count(all, std::string(kind)));
  }
};

// Ids are taken as given, in order and without a catalogue lookup, so a test can list a market
// that the catalogue lacks.
Module unlabelled_watch_list_of(std::vector<std::uint64_t> ids) {
  WatchList list;
  for (auto id : ids) list.markets.push_back(MarketId{id});
  return Module{std::move(list)};
}

TEST(ConfigurationView, APaneWithoutModuleShowsOnlyTheTypeSearchUntilAMarketTypeIsChosen) {
  // An empty pane and one whose saved module was not recognised must look the same.
  for (const Module& module : {Module{}, Module{Module::Unknown{nlohmann::json(1)}}}) {
    Drawn d(module);
    EXPECT_TRUE(d.shows("Module"));
    EXPECT_FALSE(d.shows("Market"));
    EXPECT_FALSE(d.harness.find_button("Done"));
    EXPECT_EQ(d.count("search_input"), 1U);
    // Puts the editor into the state after Ticker was picked, without sending a message. The outer
    // std::get throws unless the editor already holds a ModulePicker, so this also checks its
    // starting state.
    std::get<ConfigurationEditor::ModulePicker>(d.editor.value) =
        std::get<ConfigurationEditor::ModulePicker>(
            ConfigurationEditor::picking_market(ModuleKind::Ticker, index_markets(d.catalogue))
                .value);
    // The tree still describes the earlier editor state until it is rebuilt.
    d.harness.rebuild();
    EXPECT_TRUE(d.shows("Market"));
    EXPECT_EQ(d.count("search_input"), 2U);
    EXPECT_TRUE(d.shows("Ticker"));  // the pending type, shown in the idle field
  }
}

// The ends of the bar width range, 1 and 49, map to 1 and 100, but not along a straight line: that
// would put width 8 near 15, where 54 is expected.
TEST(ConfigurationView, TheZoomSliderFollowsTheBarWidth) {
  const struct {
    float width;
    const char* shown;
  } rows[] = {{8.0f, "54"}, {1.0f, "1"}, {49.0f, "100"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    Drawn d(Module{Module::Chart{MarketId{87}, row.width}});
    EXPECT_TRUE(d.shows(row.shown));
    EXPECT_TRUE(d.shows("Zoom level"));
    EXPECT_TRUE(d.shows("exa BTCUSD"));  // the idle market field shows the pane's market
    EXPECT_TRUE(d.shows("Candle Chart"));
    EXPECT_TRUE(d.shows("1D"));
    EXPECT_TRUE(d.shows("Candlestick"));
  }
  // Exact equality holds only if the position itself is a whole number, not just its label.
  EXPECT_EQ(zoom_position(8.0f), 54.0f);
}

TEST(ConfigurationView, ScalesShowTwoDecimals) {
  Drawn ticker(Module{Module::Ticker{MarketId{87}, 1.5f}});
  EXPECT_TRUE(ticker.shows("1.50"));
  Drawn text(Module{Text{"note", 3.0f}});
  EXPECT_TRUE(text.shows("3.00"));
  EXPECT_FALSE(text.shows("Market"));  // a text pane has no market
  // The remaining search field is the module type's; a pane with a market has a second one.
  EXPECT_EQ(text.count("search_input"), 1U);
}

TEST(ConfigurationView, WatchListRowsOfferOnlyTheMovesThatExist) {
  Drawn d(unlabelled_watch_list_of({87, 5, 88, 89}));  // market 5 is not in the catalogue
  std::vector<std::vector<std::string>> rows;
  // Differs from the top edge of any button laid out at zero or below, so the first match opens a
  // row before rows.back() is used.
  float y = -1;
  for (const auto& b : d.harness.all_buttons()) {
    if (b.text != "u" && b.text != "d" && b.text != "x") continue;
    // Buttons of one row share their top edge, so a new y starts a new row. This relies on the
    // harness listing the buttons row by row.
    if (b.bounds.y != y) rows.emplace_back(), y = b.bounds.y;
    rows.back().push_back(b.text);
  }
  // Rows are numbered as shown, and the last move-down is judged by the list's four entries.
  EXPECT_EQ(rows,
            (std::vector<std::vector<std::string>>{{"d", "x"}, {"u", "d", "x"}, {"u", "d", "x"}}));
  EXPECT_TRUE(d.shows("exa Exchange"));
  EXPECT_TRUE(d.shows("SOLUSD"));
  EXPECT_TRUE(d.shows("Add Market"));
  // Three rows have an "x"; the click goes to the first, which is market 87's.
  const auto sent = d.harness.click_button("x");
  ASSERT_EQ(sent.size(), 1U);
  ASSERT_TRUE(std::holds_alternative<C::RemoveMarket>(sent[0].value));
  EXPECT_EQ(std::get<C::RemoveMarket>(sent[0].value).market, MarketId{87});
}

TEST(ConfigurationView, ColumnTogglesAlwaysAskToFlipTheirColumn) {
  // The toggles must be offered even when the list has no markets.
  Drawn d(unlabelled_watch_list_of({}));
  for (const char* label : {"Venue", "Low"}) {  // one shown, one hidden by default
    SCOPED_TRACE(label);
    const auto box = d.harness.find_text(label);
    ASSERT_TRUE(box);
    // Clicking the label's own centre shows that the text belongs to the checkbox's click area.
    const auto sent = d.harness.click(box->bounds.center());
    ASSERT_EQ(sent.size(), 1U);
    const auto* option = std::get_if<C::WatchList>(&sent[0].value);
    ASSERT_TRUE(option);
    const auto& toggle = std::get<WatchListOption::ToggleColumn>(option->option.value);
    EXPECT_EQ(toggle.column, std::string_view(label) == "Venue" ? Column::Venue : Column::Low);
  }
}

TEST(ConfigurationView, ASummaryHasNoOptionsAndAnOrderBookAnEmptyGrouping) {
  Drawn summary(Module{Module::Summary{MarketId{88}}});
  EXPECT_TRUE(summary.shows("Market"));
  EXPECT_TRUE(summary.shows("exa ETHUSD"));
  EXPECT_EQ(summary.count("pick_list"), 0U);
  EXPECT_EQ(summary.count("checkbox"), 0U);

  Drawn book(Module{Module::OrderBook{MarketId{87}, std::nullopt}});
  EXPECT_TRUE(book.shows("Grouping"));
  EXPECT_TRUE(book.shows("0.0"));  // the placeholder of the empty grouping
  EXPECT_TRUE(book.shows("Combined"));
}

TEST(ConfigurationView, DoneClosesThePanel) {
  Drawn d(Module{Module::Ticker{MarketId{87}}});
  const auto sent = d.harness.click_button("Done");
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_TRUE(std::holds_alternative<C::Done>(sent[0].value));
}

// Spacing drops the fraction and is held within 0 to 9: 12.7 gives 9, -3 gives 0 and 4.9 gives 4.
// Scales are rounded to two decimals, so 2.456 gives 2.46, and a text scale is held within 1 to 8.
TEST(ConfigurationView, SliderValuesBecomeOptions) {
  EXPECT_EQ(std::get<TickChartOption::Spacing>(spacing_changed(12.7f).value).spacing, 9);
  EXPECT_EQ(std::get<TickChartOption::Spacing>(spacing_changed(-3).value).spacing, 0);
  EXPECT_EQ(std::get<TickChartOption::Spacing>(spacing_changed(4.9f).value).spacing, 4);
  EXPECT_FLOAT_EQ(std::get<TickerOption::Scale>(ticker_scale_changed(2.456f).value).scale, 2.46f);
  EXPECT_FLOAT_EQ(std::get<TextOption::Scale>(text_scale_changed(9.0f).value).scale, 8.0f);
  EXPECT_FLOAT_EQ(std::get<TextOption::Scale>(text_scale_changed(0.2f).value).scale, 1.0f);
  EXPECT_EQ(display_two_decimals(1.5f), "1.50");
}

}  // namespace
}  // namespace dashboard
