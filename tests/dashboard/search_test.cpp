/*
 * Search is checked at two levels: first SearchList alone, for its keys, ranking, filtering and
 * highlight, then the text field with its drop-down, driven by clicks and keys through a Harness.
 * Each test owns the list and the field's view refers to it, so a test can send an event and then
 * read the query, results, highlight and focus straight from the list. The results are indexes
 * into the sorted entries, while the highlight is a position within the results. Choosing an entry
 * comes back as a message from the harness call; typing and arrow keys only change the list.
 */
#include "src/screen/dashboard/search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "src/screen/dashboard/search_input.hpp"
#include "src/theme/palette.hpp"
#include "tests/dashboard/market_fixture.hpp"
#include "tests/visualization/drawing.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/space.hpp"

namespace dashboard {
namespace {

using namespace dashboard::testing;

std::vector<std::string> labels_of(const SearchIndex& index) {
  std::vector<std::string> out;
  // Each result is an index into entries(), which is also what label() takes; the position in the
  // loop would name the wrong entry once a query filters.
  for (const auto i : index.results()) out.push_back(index.label(i));
  return out;
}

using Labels = std::vector<std::string>;

TEST(MarketSearch, KeysKeepOnlyLowerCasedAsciiLettersAndDigits) {
  EXPECT_EQ(search_key("exa XBT-USD-PERP"), "exaxbtusdperp");
  EXPECT_EQ(search_key("Time & Sales"), "timesales");
  // The ÿ is two bytes in UTF-8 and both must go, along with the blank and the slash.
  EXPECT_EQ(search_key("bÿt 1/2"), "bt12");
}

TEST(MarketSearch, ListsRankedMarketsFirstThenBySlugBytes) {
  const SearchList<data::Market> list(index_markets(catalogue_of({
      market(1, "exb:btcusd"),          // unranked
      market(2, "exa:ethusd", 5),       //
      market(3, "exa:btcusd", 5),       // same rank: slug decides
      market(4, "exa:btcusd-perp", 5),  // a longer slug after its prefix
      market(5, "exa:solusd", 0),       //
      market(6, "exa:adausd"),          // unranked, before exb by slug
  })));
  // Rank 0 leads, then the three markets of rank 5 in slug order, then the unranked ones, which a
  // missing rank must not put ahead of rank 0.
  EXPECT_EQ(labels_of(list), (Labels{"exa SOLUSD", "exa BTCUSD", "exa BTCUSD-PERP", "exa ETHUSD",
                                     "exa ADAUSD", "exb BTCUSD"}));
  ASSERT_EQ(list.entries().size(), 6U);
  EXPECT_EQ(list.entries()[0].id, data::MarketId{5});
  EXPECT_EQ(list.highlighted, 0U);
}

struct QueryRow {
  const char* name;
  const char* query;
  Labels expected;
};

TEST(MarketSearch, EveryQueryWordMustOccurInTheKey) {
  const auto catalogue =
      catalogue_of({market(1, "exa:btcusd", 0), market(2, "exb:btc-usd-perpetual", 1),
                    market(3, "exa:ethbtc", 2), market(4, "exb:ethusd", 3)});
  // A query is split at blanks and each lower-cased word must occur somewhere in the key. Keys
  // hold no punctuation, so "btcusdperp" matches across the dashes of the label, while "btc-usd"
  // keeps its own dash and can match nothing.
  const QueryRow rows[] = {
      {"empty", "", {"exa BTCUSD", "exb BTC-USD-PERP", "exa ETHBTC", "exb ETHUSD"}},
      {"blanks only", "  \t ", {"exa BTCUSD", "exb BTC-USD-PERP", "exa ETHBTC", "exb ETHUSD"}},
      {"two words any order, any case", "USD Btc", {"exa BTCUSD", "exb BTC-USD-PERP"}},
      {"a word spanning the punctuation", "btcusdperp", {"exb BTC-USD-PERP"}},
      {"the exchange", "exb", {"exb BTC-USD-PERP", "exb ETHUSD"}},
      {"a slash inside a word", "btc/usd", {}},
      {"a dash inside a word", "btc-usd", {}},
      {"a letter outside ASCII", "bтc", {}},
      {"full-width blank separates words", "eth\u3000usd", {"exb ETHUSD"}},
  };
  // One list serves every row, so each query has to filter all the entries again: the last row
  // finds a market although the three before it left no results.
  auto list = SearchList<data::Market>(index_markets(catalogue));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    list.set_query(row.query);
    EXPECT_EQ(labels_of(list), row.expected);
    // The query is kept as typed, with its blanks and capitals; only the matching folds them.
    EXPECT_EQ(list.query(), row.query);
    EXPECT_EQ(list.highlighted, 0U);
  }
}

TEST(MarketSearch, ModuleTypesAreFoundByTheirNames) {
  auto list = index_module_kinds(kModulePicks);
  EXPECT_EQ(list.results().size(), 8U);
  list.set_query("chart");
  EXPECT_EQ(labels_of(list), (Labels{"Candle Chart", "Tick Chart"}));
  // The "&" stays in the query word but not in the key "timesales", so nothing matches, whereas
  // "TIMES" matches across the dropped " & ".
  list.set_query("time&");
  EXPECT_EQ(labels_of(list), Labels{});
  list.set_query("TIMES");
  ASSERT_EQ(list.results().size(), 1U);
  EXPECT_EQ(list.entries()[list.results()[0]], ModulePick::TimeSales);
}

TEST(MarketSearch, HighlightStaysWithinTheResults) {
  auto list = index_module_kinds(kModulePicks);
  list.set_query("chart");
  list.highlight_previous();
  EXPECT_EQ(list.highlighted, 0U);
  // Two results give positions 0 and 1, so the second step is held at 1 instead of wrapping round
  // to 0.
  list.highlight_next();
  list.highlight_next();
  EXPECT_EQ(list.highlighted, 1U);
  // Position 1 in the results is translated to index 3 in the entries.
  EXPECT_EQ(list.highlighted_entry(), 3U);  // Tick Chart
  list.highlighted.reset();
  list.highlight_next();
  EXPECT_EQ(list.highlighted, 0U);
  // Without results the highlight still reads 0, so callers must go through highlighted_entry(),
  // which gives nullopt here, before they index anything.
  list.set_query("nothing");
  list.highlight_next();
  EXPECT_EQ(list.highlighted, 0U);
  EXPECT_EQ(list.highlighted_entry(), std::nullopt);
}

// The search field alone in a window, sending the chosen pick.
struct Field {
  SearchList<ModulePick> list = index_module_kinds(kModulePicks);
  Palette palette = Palette::from_theme(Theme{});
  std::string shown = "Ticker";
  // Declared last because its view reads the members above through `this`: they must be built
  // before it and outlive it. The captured pointer also means a Field must stay where it was made.
  ui::test::Harness<ModulePick> harness{
      text_engine(), {300, 400}, [this] {
        return ui::Element<ModulePick>(
            themed_text_input(search_input<ModulePick>(list, "Choose a module type", shown,
                                                       [](ModulePick p) { return p; })
                                  .padding(10),
                              palette));
      }};
  ui::Rectangle field() const { return harness.layout().bounds; }
  void focus() { harness.click(field().center()); }
};

TEST(SearchInput, TypingFiltersAndEnterChoosesTheHighlightedMatch) {
  Field f;
  EXPECT_EQ(f.harness.tree().text, "Ticker");  // unfocused, no query: the caller's text
  f.focus();
  ASSERT_TRUE(f.list.input.is_focused());
  EXPECT_EQ(f.harness.tree().text, "");
  // Typing sends no message; the query reaches the list directly.
  EXPECT_TRUE(f.harness.type(U"chart").empty());
  EXPECT_EQ(f.list.query(), "chart");
  EXPECT_TRUE(f.harness.find_text("Tick Chart"));  // in the open drop-down list
  // "chart" leaves Candle Chart at 0 and Tick Chart at 1. The first Down moves to 1 and the second
  // is held there.
  EXPECT_TRUE(f.harness.key(ui::KeyCode::Down).empty());
  EXPECT_TRUE(f.harness.key(ui::KeyCode::Down).empty());
  const auto chosen = f.harness.key(ui::KeyCode::Enter);
  EXPECT_EQ(chosen, std::vector{ModulePick::TickChart});
  EXPECT_FALSE(f.list.input.is_focused());
  EXPECT_EQ(f.list.query(), "");
  EXPECT_EQ(f.list.results().size(), 8U);
  EXPECT_FALSE(f.harness.find_text("Candle Chart"));  // the list closed
}

TEST(SearchInput, DeletingTheQueryListsEverythingAgain) {
  Field f;
  f.focus();
  f.harness.type(U"tick");
  EXPECT_EQ(labels_of(f.list), (Labels{"Tick Chart", "Ticker"}));
  f.harness.key(ui::KeyCode::Backspace);
  f.harness.key(ui::KeyCode::Backspace);
  f.harness.key(ui::KeyCode::Backspace);
  // Three deletions leave "t", which several names match, so Down moves the highlight off 0. The
  // last Backspace must then bring it back to the first entry.
  f.harness.key(ui::KeyCode::Down);
  f.harness.key(ui::KeyCode::Backspace);
  EXPECT_EQ(f.list.query(), "");
  EXPECT_EQ(f.list.results().size(), 8U);
  EXPECT_EQ(f.list.highlighted, 0U);
}

TEST(SearchInput, EnterWithoutMatchesChoosesNothing) {
  Field f;
  f.focus();
  f.harness.type(U"zzz");
  EXPECT_TRUE(f.harness.key(ui::KeyCode::Enter).empty());
  // The field keeps the focus, so the query can still be corrected.
  EXPECT_TRUE(f.list.input.is_focused());
}

TEST(SearchInput, TheDropDownListTakesClicksAndTheWheelWithoutClosing) {
  Field f;
  f.focus();
  const auto row = f.harness.find_text("Order Book");
  ASSERT_TRUE(row);
  // The cursor moves over the row first, so that the wheel turns above the list and not above the
  // field clicked before.
  f.harness.send(
      {ui::mouse::Event{ui::mouse::CursorMoved{row->bounds.center()}},
       ui::mouse::Event{ui::mouse::WheelScrolled{{ui::mouse::ScrollDelta::Unit::Lines, 0, -1}}}});
  EXPECT_TRUE(f.list.input.is_focused());
  // The row is looked up again because the wheel may have moved it.
  const auto chosen = f.harness.click(f.harness.find_text("Order Book")->bounds.center());
  EXPECT_EQ(chosen, std::vector{ModulePick::OrderBook});
  EXPECT_FALSE(f.list.input.is_focused());
  EXPECT_EQ(f.list.results().size(), 8U);
}

// The module type list of a field `top` pixels down a window `height` high: under the field where
// it fits or the room there is not less, else above it; in whole rows inside the window, never
// over the field, and as many rows as the larger room holds.
TEST(SearchInput, TheListOpensWhereItHasRoomAndStaysInTheWindow) {
  constexpr float kWidth = 300;
  for (const float height : {240.0f, 320.0f, 400.0f}) {
    for (const float share : {0.0f, 0.3f, 0.6f, 1.0f}) {
      SearchList<ModulePick> list = index_module_kinds(kModulePicks);
      const Palette palette = Palette::from_theme(Theme{});
      // The field's height is known only after a first layout, so that one is made with 0. The
      // view holds `top` by reference and the rebuild picks up the real value.
      float top = 0;
      ui::test::Harness<ModulePick> h(text_engine(), {kWidth, height}, [&] {
        return ui::Element<ModulePick>(ui::column<ModulePick>(
            {ui::Space(ui::Length::Fill, ui::Length(top)),
             themed_text_input(search_input<ModulePick>(list, "Choose a module type", "",
                                                        [](ModulePick p) { return p; })
                                   .padding(10),
                               palette)}));
      });
      // A share of 0 puts the field at the top of the window and 1 puts it at the bottom, with the
      // fractions rounded down to whole pixels.
      top = std::floor((height - h.layout().children[1].bounds.height) * share);
      h.rebuild();
      const ui::Rectangle field = h.layout().children[1].bounds;
      SCOPED_TRACE(::testing::Message() << "a field at " << field.y << " of " << height);
      h.click(field.center());
      ASSERT_TRUE(list.input.is_focused());
      const ui::Rectangle window{0, 0, kWidth, height};
      const auto texts = ui::test::texts(h.display_list(), ui::Layer::Overlay);
      ASSERT_FALSE(texts.empty());
      const float row_height = texts.front().bounds.height;
      const float below = height - field.bottom(), above = field.y;
      // For example, with rows 30 high and a field from 120 to 160 in a window of 240, eight rows
      // need 240 but only 80 are left below and 120 above: the list opens upward with 120 / 30 = 4
      // rows. Equal room keeps it below.
      const bool upward = 8 * row_height > below && above > below;
      const auto rows = fixture::list_rows_beside(h.display_list(), field, window);
      EXPECT_THAT(rows.faults, ::testing::IsEmpty());
      for (const auto& row : rows.shown) EXPECT_EQ(row.visible.y < field.y, upward) << row.text;
      const float room = upward ? above : below;
      EXPECT_EQ(rows.shown.size(),
                std::min<std::size_t>(8, static_cast<std::size_t>(room / row_height)));
    }
  }
}

// A catalogue of 5,000 markets on five exchanges, the first thousand ranked in reverse.
data::Catalogue large_catalogue() {
  data::Catalogue out;
  for (std::uint64_t i = 0; i < 5000; ++i) {
    const std::string slug = "ex" + std::to_string(i % 5) + ":m" + std::to_string(i) + "usd";
    // Market 0 gets rank 999 and market 999 gets rank 0, so the order by rank is the opposite of
    // the order by id.
    out.emplace(data::MarketId{i}, market(i, slug, i < 1000 ? 999 - i : data::kUnranked));
  }
  return out;
}

TEST(SearchInput, FindsAndChoosesAmongFiveThousandMarkets) {
  SearchList<data::Market> list(index_markets(large_catalogue()));
  ASSERT_EQ(list.results().size(), 5000U);
  EXPECT_EQ(list.entries().front().id, data::MarketId{999});  // rank 0
  EXPECT_EQ(list.entries()[999].id, data::MarketId{0});
  EXPECT_EQ(list.entries()[1000].slug, "ex0:m1000usd");  // unranked, by slug bytes
  EXPECT_EQ(list.entries().back().slug, "ex4:m4999usd");

  Palette palette = Palette::from_theme(Theme{});
  std::string shown;
  ui::test::Harness<data::MarketId> h{
      text_engine(), {400, 600}, [&] {
        return ui::Element<data::MarketId>(themed_text_input(
            search_input<data::MarketId>(list, "Search...", shown,
                                         [](const data::Market& m) { return m.id; })
                .padding(10),
            palette));
      }};
  h.click(h.layout().bounds.center());
  ASSERT_TRUE(list.input.is_focused());
  EXPECT_TRUE(h.find_text("ex4 M999USD"));  // the drop-down opens on the best ranked
  // More steps than there are entries, to run past the end.
  for (int i = 0; i < 6000; ++i) list.highlight_next();
  EXPECT_EQ(list.highlighted, 4999U);  // held at the last of them

  h.type(U"ex3 M432");
  // Both words must match: "m432" fits 432 and 4320 to 4329, and of these only 4323 and 4328 leave
  // 3 when divided by 5, which puts them on ex3.
  EXPECT_EQ(labels_of(list), (Labels{"ex3 M4323USD", "ex3 M4328USD"}));  // not ex2 M432USD
  EXPECT_EQ(h.key(ui::KeyCode::Down), std::vector<data::MarketId>{});
  // Typing has reset the highlight from 4999 to 0, so the one Down lands on the second match.
  EXPECT_EQ(h.key(ui::KeyCode::Enter), std::vector{data::MarketId{4328}});
  EXPECT_EQ(list.results().size(), 5000U);
}

}  // namespace
}  // namespace dashboard
