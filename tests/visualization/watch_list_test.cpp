#include "src/visualization/watch_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "src/visualization/view_module.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace visualization {
namespace {

using dashboard::Column;
using dashboard::SortOrder;
using fixture::f;

struct Rows {
  std::vector<data::Market> markets;
  std::vector<std::optional<data::ResponseResult>> summaries;

  void add(std::string venue, std::optional<double> last) {
    data::Market m;
    m.exchange.name = std::move(venue);
    markets.push_back(m);
    if (last) {
      data::ResponseResult r;
      r.price.last = f(*last, 2);
      summaries.push_back(r);
    } else {
      summaries.push_back(std::nullopt);
    }
  }
  std::vector<WatchRow> rows() const {
    std::vector<WatchRow> out;
    for (std::size_t i = 0; i < markets.size(); ++i)
      out.push_back({&markets[i], summaries[i] ? &*summaries[i] : nullptr});
    return out;
  }
  std::string order(const std::vector<WatchRow>& sorted) const {
    std::string out;
    for (const auto& row : sorted) out += row.market->exchange.name;
    return out;
  }
};

TEST(WatchListSort, RowsWithoutSummaryAndStableTies) {
  Rows r;
  r.add("A", std::nullopt);
  r.add("B", 10);
  r.add("C", 5);
  r.add("D", std::nullopt);
  r.add("E", 5);
  struct Row {
    SortOrder order;
    std::string expected;
  };
  const Row rows[] = {{SortOrder::Ascending, "ADCEB"}, {SortOrder::Descending, "BCEAD"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    auto sorted = r.rows();
    sort_rows(sorted, {Column::Last, row.order});
    EXPECT_EQ(r.order(sorted), row.expected);
  }
}

TEST(WatchListSort, NamesCompareByBytes) {
  Rows r;
  r.add("tervana", 1);
  r.add("Tervana US", 1);
  r.add("Tervana", 1);
  auto sorted = r.rows();
  sort_rows(sorted, {Column::Venue, SortOrder::Ascending});
  EXPECT_EQ(r.order(sorted), "TervanaTervana UStervana");
}

TEST(WatchListSort, NanValuesStayWithinTheList) {
  Rows r;
  std::mt19937 random(7);
  for (int i = 0; i < 50; ++i)
    r.add(std::string(1, static_cast<char>('a' + i % 26)),
          random() % 3 == 0 ? std::optional<double>(std::nan(""))
                            : std::optional<double>(random() % 10));
  auto sorted = r.rows();
  sort_rows(sorted, {Column::Last, SortOrder::Descending});
  ASSERT_EQ(sorted.size(), 50u);
  std::string before = r.order(r.rows()), after = r.order(sorted);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);  // a permutation: nothing lost, nothing read outside the list
}

struct ListPane {
  fixture::Market market;
  PaneState pane{PaneState::WatchList{}};
  ThemeHandle theme = fixture::default_theme();
  ui::Size size{900, 300};

  PaneState::WatchList& list() { return std::get<PaneState::WatchList>(pane.state); }
  fixture::Drawn<ModuleMessage> draw() {
    return fixture::draw<ModuleMessage>(
        [this] {
          return view_module(pane, market.catalogue, market.data, false, false, theme, {});
        },
        size);
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& t : draw().texts()) out.push_back(t.text);
    return out;
  }
};

TEST(WatchListView, CellsOfRowsWithAndWithoutSummary) {
  ListPane w;
  w.market.add_catalogue({1}, "Quillfen", "btc", "usd", "BTCUSD");
  w.market.add_catalogue({2}, "Quillfen", "eth", "usd", "ETHUSD");
  w.market.set_summary({1}, f(1.5, 1), f(1, 0), f(2, 0), f(0, 0), f(0, 2), 1.5e6, 0);
  w.list().markets = {{1}, {2}, {99}};
  w.list().visibility.change_absolute = true;
  EXPECT_EQ(w.texts(),
            (std::vector<std::string>{"Venue", "Quillfen", "Quillfen", "Market", "BTCUSD", "ETHUSD",
                                      "Price", "1.5", "--", "24h %", "0.00%", "--", "24h Chg",
                                      "0.00", "--", "Vol (Base)", "1.50M BTC", "--"}));
  auto drawn = w.draw();
  const auto texts = drawn.texts();
  EXPECT_EQ(texts[10].color, (*w.theme.palette)[11]);  // a change of 0 per cent is green
  EXPECT_EQ(texts[13].color, (*w.theme.palette)[14]);  // a change amount of 0 is red
}

// The rows are different markets: each writes its figures in the decimals they came with, so one
// priced in hundred-millionths does not stretch the others' figures, and with them every figure
// column, to eight decimals ("41,016.40000000").
TEST(WatchListView, AFigureColumnSharesItsDecimals) {
  ListPane w;
  w.market.add_catalogue({1}, "A", "x", "y", "XY");
  w.market.add_catalogue({2}, "B", "x", "y", "XY");
  w.market.set_summary({1}, f(1.5, 1), f(1, 0), f(2, 0), f(0.0123, 4), f(0, 2), 0, 0);
  w.market.set_summary({2}, f(2345.25, 2), f(1, 0), f(2, 0), f(-0.05, 2), f(0, 2), 0, 0);
  w.list().markets = {{1}, {2}};
  w.list().visibility.change_absolute = true;
  const auto drawn = w.draw();
  std::vector<std::string> texts;
  for (const auto& t : drawn.texts()) texts.push_back(t.text);
  const std::vector<std::string> prices(texts.begin() + 7, texts.begin() + 9);
  EXPECT_EQ(prices, (std::vector<std::string>{"1.50", "2,345.25"}));
  const std::vector<std::string> changes(texts.begin() + 10, texts.begin() + 12);
  EXPECT_EQ(changes, (std::vector<std::string>{"+1.23%", "-5.00%"}));
  const std::vector<std::string> amounts(texts.begin() + 13, texts.begin() + 15);
  EXPECT_EQ(amounts, (std::vector<std::string>{"0.00", "0.00"}));
  // The price column is as wide as its widest figure: its header ends where the figures end.
  const auto header = drawn.harness->find_text("Price");
  const auto widest = drawn.harness->find_text("2,345.25");
  ASSERT_TRUE(header && widest);
  EXPECT_FLOAT_EQ(header->bounds.right(), widest->bounds.right());
}

TEST(WatchListView, SortedHeaderIsBoldWithItsGlyph) {
  ListPane w;
  w.market.add_catalogue({1}, "A", "x", "y", "XY");
  w.list().markets = {{1}};
  w.list().sorting = dashboard::Sorting{Column::Last, SortOrder::Ascending};
  auto drawn = w.draw();
  auto texts = drawn.texts();
  auto& engine = fixture::text_engine();
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(texts[4].text, "Price");
  EXPECT_EQ(texts[4].font, engine.resolve(::Font::DM_SANS_BOLD));
  EXPECT_EQ(texts[5].text, "u");
  EXPECT_EQ(texts[5].font, engine.resolve(::Font::ICONS));
  EXPECT_EQ(texts[0].font, engine.resolve(::Font::DM_SANS_REGULAR));
  // The number cells end where an unsorted header's label ends.
  w.list().sorting.reset();
  auto plain = w.draw().texts();
  EXPECT_FLOAT_EQ(plain[4].bounds.right(), plain[5].bounds.right());
}

// Each header sorts by its own column, also where a narrow pane has left the venue out and the
// columns shown are not the first ones.
TEST(WatchListView, HeaderPressEmitsItsColumn) {
  ListPane w;
  w.market.add_catalogue({1}, "Quillfen Exchange", "x", "y", "XY");
  w.list().markets = {{1}};
  struct Row {
    float width;
    const char* header;
    Column column;
  };
  const Row rows[] = {{900, "Price", Column::Last},
                      {900, "Venue", Column::Venue},
                      {140, "Market", Column::Instrument},
                      {140, "Price", Column::Last}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.header << " at " << row.width);
    w.size = {row.width, 300};
    auto drawn = w.draw();
    const auto header = drawn.harness->find_text(row.header);
    ASSERT_TRUE(header);
    EXPECT_FALSE(row.width < 200 && drawn.harness->find_text("Venue"));
    const ui::Point at{header->bounds.x + 2, header->bounds.y + 4};
    drawn.harness->press(at);
    const auto messages = drawn.harness->release(at);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (ModuleMessage{ModuleMessage::SortWatchList{row.column}}));
  }
}

TEST(WatchListView, NoColumnsOrNoMarkets) {
  ListPane w;
  w.market.add_catalogue({1}, "A", "x", "y", "XY");
  w.list().markets = {{1}, {1}};
  EXPECT_EQ(w.texts().size(), 2u * 5 + 5);  // a market listed twice gives two rows
  w.list().visibility = {false, false, false, false, false, false, false, false, false};
  EXPECT_TRUE(w.texts().empty());
  w.list().visibility = {};
  w.list().markets.clear();
  EXPECT_EQ(w.texts().size(), 5u);  // headers only
}

// However narrow the pane, a column shows whole or not at all: none reaches past the pane's edge,
// where what is left of a number reads as another number ("0.00" of 0.00044769), and none is drawn
// over its neighbour. The market and its price are the last columns to go, after the venue; the
// others go from the right. A header goes with its column.
TEST(WatchListView, NarrowPanesShowOnlyWholeColumns) {
  ListPane w;
  w.market.add_catalogue({1}, "Quillfen Exchange", "brax", "usd", "BRAXVUSD-PERP-FUT");
  w.market.add_catalogue({2}, "Zentaro", "qzor", "usd", "QZORVUSD");
  w.market.set_summary({1}, f(41016.4, 1), f(1, 0), f(2, 0), f(0.0123, 4), f(0, 2), 1.5e6, 0);
  w.market.set_summary({2}, f(0.00044769, 8), f(1, 0), f(2, 0), f(0.0123, 4), f(0, 2), 1.5e6, 0);
  w.list().markets = {{1}, {2}};
  using Headers = std::vector<std::string>;
  const Headers all = {"Venue", "Market", "Price", "24h %", "Vol (Base)"};
  struct Row {
    float width;
    Headers headers;
  };
  const Row rows[] = {{900, all},
                      {560, {"Venue", "Market", "Price", "24h %"}},
                      {520, {"Venue", "Market", "Price"}},
                      {390, {"Market", "Price"}},
                      {250, {"Market"}},
                      {160, {}}};
  auto& engine = fixture::text_engine();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    w.size = {row.width, 300};
    const auto drawn = w.draw();
    const auto texts = drawn.texts();
    Headers headers;
    for (const auto& t : texts)
      if (std::ranges::find(all, t.text) != all.end()) headers.push_back(t.text);
    EXPECT_EQ(headers, row.headers);
    // Each column shows its header and every cell: both prices whole, in the column's decimals.
    const bool price = std::ranges::find(headers, "Price") != headers.end();
    EXPECT_EQ(drawn.harness->find_text("0.00044769").has_value(), price);
    EXPECT_EQ(drawn.harness->find_text("41,016.40000000").has_value(), price);
    const bool market = std::ranges::find(headers, "Market") != headers.end();
    EXPECT_EQ(drawn.harness->find_text("QZORVUSD").has_value(), market);
    for (const auto& t : texts) {
      SCOPED_TRACE(t.text);
      const float ink = t.bounds.x + engine.measure(t.text, t.font, t.size, ui::kUnbounded).width;
      EXPECT_GE(t.bounds.x, 0);
      EXPECT_LE(ink, row.width);
      // Texts of one line never run into the next text of that line.
      for (const auto& u : texts)
        if (u.bounds.y == t.bounds.y && u.bounds.x > t.bounds.x) {
          EXPECT_LE(ink, u.bounds.x);
        }
    }
  }
}

}  // namespace
}  // namespace visualization
