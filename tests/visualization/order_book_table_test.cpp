#include "src/visualization/order_book_table.hpp"

#include <gtest/gtest.h>

#include "src/visualization/module_message.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"
#include "tests/visualization/narrow_tables.hpp"

namespace visualization {
namespace {

using dashboard::BarMode;
using dashboard::Orientation;
using fixture::level;

struct BookView {
  explicit BookView(data::OrderBook b) : book(std::move(b)) {}
  data::OrderBook book;
  BarMode mode = BarMode::None;
  Orientation orientation = Orientation::Horizontal;
  std::optional<data::Float> grouping;
  ThemeHandle theme = fixture::default_theme();

  fixture::Drawn<ModuleMessage> draw(ui::Size size) const {
    return fixture::draw<ModuleMessage>(
        [this]() -> ui::Element<ModuleMessage> {
          return OrderBookTable(book, grouping, mode, orientation, false, theme.palette);
        },
        size);
  }
};

data::OrderBook book(std::vector<data::Order> asks, std::vector<data::Order> bids) {
  return data::OrderBook{{1}, std::move(asks), std::move(bids), 0};
}

data::OrderBook deep_book(int levels) {
  std::vector<data::Order> asks, bids;
  for (int i = 0; i < levels; ++i) {
    asks.push_back(level(101 + i, 0, 1, 0));
    bids.push_back(level(100 - i, 0, 1, 0));
  }
  return book(asks, bids);
}

TEST(OrderBookTable, RowsFollowTheHeight) {
  struct Row {
    Orientation orientation;
    float height;
    std::size_t texts;
  };
  // Side by side with one column per side at this width: a text per row and side; stacked,
  // three.
  const Row rows[] = {{Orientation::Horizontal, 47, 2}, {Orientation::Vertical, 47, 0},
                      {Orientation::Vertical, 48, 6},   {Orientation::Horizontal, 33, 0},
                      {Orientation::Horizontal, 34, 2}, {Orientation::Vertical, 75, 6},
                      {Orientation::Vertical, 76, 12}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.height);
    BookView v{deep_book(10)};
    v.orientation = row.orientation;
    float width = row.orientation == Orientation::Horizontal ? 100 : 150;
    EXPECT_EQ(v.draw({width, row.height}).texts().size(), row.texts);
  }
}

// A height beyond every row count takes the whole book (an infinite one centres it out of
// sight); the count saturates instead of overflowing its integer.
TEST(OrderBookTable, HugeAndInfiniteHeightsTakeTheWholeBook) {
  const data::OrderBook deep = deep_book(10);
  const OrderBookTable table(deep, std::nullopt, BarMode::None, Orientation::Horizontal, false,
                             fixture::default_theme().palette);
  const float huge = 1e30f, infinite = std::numeric_limits<float>::infinity();
  EXPECT_EQ(ui::test::texts(fixture::draw_directly(table, {0, 0, 100, huge})).size(), 20u);
  EXPECT_LE(ui::test::texts(fixture::draw_directly(table, {0, 0, 100, infinite})).size(), 20u);
}

// Stacked, the columns take their places about the centre: the price left-aligned 142.5 px left of
// it, the amount right-aligned 20 px right of it and the total 142.5 px right of it, each drawn
// nearer where the pane is narrower; without room for the total, the price 85 px left of the
// centre and the amount 85 px right of it. Numbers too wide for those places widen the table, to
// keep 20 px between them where the pane has room, and one advance at least.
TEST(OrderBookTable, StackedColumnsAboutTheCentre) {
  const data::OrderBook small = book({level(101, 0, 1, 0)}, {level(100, 0, 2, 0)});
  // Amounts of 15 and 21 characters: "123,456,789,012" and "1,234,567,890,123,456".
  const data::OrderBook large = book({level(101, 0, 123456789012, 0)}, {level(100, 0, 2, 0)});
  const data::OrderBook huge = book({level(101, 0, 1234567890123456, 0)}, {level(100, 0, 2, 0)});
  struct Row {
    const char* name;
    const data::OrderBook* book;
    float width;
    float price_left, amount_right;
    std::optional<float> total_right;
  };
  const Row rows[] = {
      {"wide form", &small, 400, 200 - 142.5f, 200 + 20, 200 + 142.5f},
      {"wide form at 190", &small, 190, 0, 95 + 20, 190},
      {"every column the pane holds", &small, 120, 0, 60 + 20, 120},
      {"no room for the total", &large, 189, 94.5f - 85, 94.5f + 85, std::nullopt},
      {"no room for the total, narrower", &large, 150, 0, 150, std::nullopt},
      // The amount moves left to stay 20 px from the total.
      {"a wide total", &large, 400, 200 - 142.5f, 200 + 142.5f - 105 - 20, 200 + 142.5f},
      // 21 + 147 + 147 px of numbers 20 px apart: 355 px about the centre.
      {"a wider table", &huge, 400, 200 - 177.5f, 200 - 177.5f + 21 + 20 + 147, 200 + 177.5f},
      {"the pane's width", &huge, 340, 0, 21 + 12.5f + 147, 340},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BookView v{*row.book};
    v.orientation = Orientation::Vertical;
    const auto texts = v.draw({row.width, 100}).texts();
    const std::size_t columns = row.total_right ? 3 : 2;
    ASSERT_EQ(texts.size(), 2 * columns);
    EXPECT_FLOAT_EQ(texts[0].bounds.x, row.price_left);  // price, left-aligned
    EXPECT_EQ(texts[0].horizontal, ui::HorizontalAlignment::Left);
    EXPECT_FLOAT_EQ(texts[1].bounds.right(), row.amount_right);  // amount, right-aligned
    EXPECT_EQ(texts[1].horizontal, ui::HorizontalAlignment::Right);
    if (row.total_right) {
      EXPECT_FLOAT_EQ(texts[2].bounds.right(), *row.total_right);
    }
    // Asks climb from the middle, bids descend: c = round(50 - 7).
    EXPECT_FLOAT_EQ(texts[0].bounds.y, 43 - 10);
    EXPECT_FLOAT_EQ(texts[columns].bounds.y, 43 + 10);
    EXPECT_EQ(texts[0].text, "101");
    EXPECT_EQ(texts[columns].text, "100");
  }
}

TEST(OrderBookTable, SideBySideAddsColumnsAsTheWidthGrows) {
  // Widest texts at 7 px per character: "100.50" (P 42), "2.00" (A 28), total "2.00" (T 28).
  // Two columns from hw = P + A + 40 = 110 (width 244.4), three from 158 (width 351.1).
  BookView v{book({level(100.5, 1, 1.25, 2)}, {level(99.25, 2, 2, 2)})};
  struct Row {
    float width;
    std::size_t columns;
  };
  const Row rows[] = {{200, 1}, {244, 1}, {245, 2}, {351, 2}, {352, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    EXPECT_EQ(v.draw({row.width, 60}).texts().size(), 2 * row.columns);
  }
  auto texts = v.draw({400, 60}).texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0].text, "100.50");
  EXPECT_EQ(texts[3].text, "99.25");  // one price column, one number of decimals
  // Right edges: mid + pad + (colw + P) / 2 with pad 20, colw 60.
  EXPECT_FLOAT_EQ(texts[0].bounds.right(), 200 + 20 + (60 + 42) / 2.0f);
  EXPECT_FLOAT_EQ(texts[3].bounds.right(), 200 - 20 - (60 - 42) / 2.0f);
  EXPECT_FLOAT_EQ(texts[5].bounds.right(), 200 - 20 - 2 * 60 - (60 - 28) / 2.0f);
}

// Side by side, at every width a pane can take and with prices of every length: every number lies
// whole in its own half, asks right of the centre line and bids left of it, and none is drawn
// over another. A price wider than its half is left out with its side's other columns, never cut
// at the half's edge ("41,141,1" of 41,146.3 and 41,146.2).
TEST(OrderBookTable, SideBySideNumbersKeepTheirDigitsAndTheirColumnsAtEveryWidth) {
  auto& engine = fixture::text_engine();
  const float advance =
      engine.measure("0", engine.resolve(ui::Font::DEFAULT), 14, ui::kUnbounded).width;
  const float height = 48;
  for (const auto& price : fixture::prices_of_lengths_4_to_15()) {
    const BookView v{book({level(price.value, price.precision, 1.5, 2)},
                          {level(price.value / 2, price.precision, 0.25, 2)})};
    for (float width = 60; width <= 760; ++width) {
      SCOPED_TRACE(::testing::Message() << price.text << " at " << width << " px");
      const auto drawn = v.draw({width, height});
      const auto texts = drawn.drawn();
      ASSERT_TRUE(fixture::texts_fit(texts, {0, 0, width, height}, false));
      const std::size_t asks = texts.size() / 2;  // one row per side, asks first
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i < asks) {
          ASSERT_GE(texts[i].box.x, width / 2) << texts[i].text;
        } else {
          ASSERT_LE(texts[i].box.right(), width / 2) << texts[i].text;
        }
      }
      const float half = width / 2 - std::min(width / 20, 20.0f);
      const bool fits = static_cast<float>(price.text.size()) * advance <= half;
      ASSERT_EQ(drawn.harness->find_text(price.text).has_value(), fits);
    }
  }
}

// Stacked, at every width a pane can take and with prices of every length: the columns are placed
// by the measured width of their widest number, so none loses its first digits, runs past the
// pane's edge or is drawn over another ("41,1780.003834"). A column that does not fit is left out:
// the total, then the amount, and the price only where not even it fits.
TEST(OrderBookTable, StackedNumbersKeepTheirDigitsAndTheirColumnsAtEveryWidth) {
  auto& engine = fixture::text_engine();
  const float advance =
      engine.measure("0", engine.resolve(ui::Font::DEFAULT), 14, ui::kUnbounded).width;
  const float height = 48;  // one row per side
  for (const auto& price : fixture::prices_of_lengths_4_to_15()) {
    BookView v{book({level(price.value, price.precision, 0.003834, 6)},
                    {level(price.value / 2, price.precision, 0.25, 6)})};
    v.orientation = Orientation::Vertical;
    for (float width = 60; width <= 760; ++width) {
      SCOPED_TRACE(::testing::Message() << price.text << " at " << width << " px");
      const auto drawn = v.draw({width, height});
      ASSERT_TRUE(fixture::texts_fit(drawn.drawn(), {0, 0, width, height}, false));
      const bool fits = static_cast<float>(price.text.size()) * advance <= width;
      ASSERT_EQ(drawn.harness->find_text(price.text).has_value(), fits);
    }
  }
}

// A market priced in hundred-millionths trades billions of units: amounts of 10 to 13 digits
// and running totals of 15 characters. Each column takes the width of its widest number, so that
// the amounts never run into their totals ("4,311,435,869129,008,928,222"), and wide panes show
// every column in both layouts.
TEST(OrderBookTable, LargeAmountsKeepEveryColumnApartInWidePanes) {
  std::vector<data::Order> asks, bids;
  const double amounts[] = {4311435869, 19570564037, 1283306512, 9870065432, 2204511873};
  for (int i = 0; i < 20; ++i) {
    asks.push_back(level((11 + i) * 1e-8, 8, amounts[i % 5], 0));
    bids.push_back(level((10 - i / 2) * 1e-8, 8, std::round(amounts[(i + 2) % 5] / 3), 0));
  }
  BookView v{book(asks, bids)};
  for (const Orientation orientation : {Orientation::Horizontal, Orientation::Vertical}) {
    v.orientation = orientation;
    for (const float width : {760.0f, 1010.0f, 1270.0f}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(orientation) << " at " << width);
      const auto drawn = v.draw({width, 300});
      const auto texts = drawn.texts();
      const std::size_t rows = orientation == Orientation::Horizontal ? 2 * 20 : 2 * 10;
      EXPECT_EQ(texts.size(), 3 * rows);  // price, amount and total on every row
      EXPECT_TRUE(fixture::texts_fit(drawn.drawn(), {0, 0, width, 300}, false));
      EXPECT_TRUE(drawn.harness->find_text("0.00000011"));
      EXPECT_TRUE(drawn.harness->find_text("19,570,564,037"));
    }
  }
}

TEST(OrderBookTable, AmountDecimalsFromTheLargestAmountCappedByPrecision) {
  struct Row {
    const char* name;
    data::Order ask;
    std::string amount;
  };
  const Row rows[] = {{"small amounts", level(1, 0, 0.05, 8), "0.0500000"},
                      {"large amounts", level(1, 0, 12345, 3), "12,345.0"},
                      {"capped at two", level(1, 0, 0.05, 2), "0.05"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    BookView v{book({row.ask}, {})};
    v.orientation = Orientation::Vertical;
    auto texts = v.draw({150, 100}).texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, row.amount);
  }
}

struct BarRow {
  const char* name;
  BarMode mode;
  std::vector<float> lengths;
};

TEST(OrderBookTable, BarLengthsByMode) {
  BookView v{book({level(101, 0, 4, 0), level(102, 0, 2, 0)}, {level(100, 0, 1, 0)})};
  // Side by side at width 400: span 197.
  const BarRow rows[] = {{"none", BarMode::None, {}},
                         {"individual", BarMode::Individual, {197, 99, 49}},
                         {"cumulative", BarMode::Cumulative, {131, 197, 33}},
                         {"combined", BarMode::Combined, {131, 197, 33, 131, 66, 33}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    v.mode = row.mode;
    auto bars = v.draw({400, 80}).rectangles();
    ASSERT_EQ(bars.size(), row.lengths.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
      EXPECT_FLOAT_EQ(bars[i].bounds.width, row.lengths[i]);
      EXPECT_FLOAT_EQ(bars[i].bounds.height, 12);
    }
  }
  v.mode = BarMode::Individual;
  auto bars = v.draw({400, 80}).rectangles();
  EXPECT_FLOAT_EQ(bars[0].bounds.x, 203);            // round(mid + 3)
  EXPECT_FLOAT_EQ(bars[2].bounds.right(), 200 - 3);  // bids end 3 left of the centre
  EXPECT_EQ(bars[0].background, (*v.theme.palette)[16]);
  EXPECT_EQ(bars[2].background, (*v.theme.palette)[13]);
}

TEST(OrderBookTable, ZeroAmountsMakeNoBars) {
  BookView v{book({level(101, 0, 0, 0)}, {level(100, 0, 0, 0)})};
  v.mode = BarMode::Combined;
  EXPECT_TRUE(v.draw({400, 80}).rectangles().empty());
}

TEST(OrderBookTable, DepthHighlightDoublesAlphaDownToTheCursor) {
  BookView v{deep_book(5)};
  v.mode = BarMode::Individual;
  // Five rows per side in 400 x 90: n = 5, block 70 high, top y' = 10.
  auto drawn = v.draw({400, 90});
  drawn.harness->move_cursor({300, 10 + 14 * 2 + 5});
  auto bars = drawn.rectangles();
  ASSERT_EQ(bars.size(), 10u);
  const float ask_alpha = (*v.theme.palette)[16].a;
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const float expected = i <= 2 ? 2 * ask_alpha : ask_alpha;
    EXPECT_FLOAT_EQ(bars[i].background.a, expected);
    EXPECT_FLOAT_EQ(bars[5 + i].background.a, (*v.theme.palette)[13].a * (i <= 2 ? 2 : 1));
  }
  drawn.harness->move_cursor({300, 200});
  for (const auto& bar : drawn.rectangles()) EXPECT_FLOAT_EQ(bar.background.a, ask_alpha);
}

TEST(OrderBookTable, UnevenSidesShareOneCentredTop) {
  std::vector<data::Order> asks, bids;
  for (int i = 0; i < 3; ++i) asks.push_back(level(101 + i, 0, 1, 0));
  for (int i = 0; i < 5; ++i) bids.push_back(level(100 - i, 0, 1, 0));
  BookView v{book(asks, bids)};
  auto texts = v.draw({100, 200}).texts();
  ASSERT_EQ(texts.size(), 8u);
  const float top = (200 - 14 * 5) / 2.0f;
  EXPECT_FLOAT_EQ(texts[0].bounds.y, top);  // best ask
  EXPECT_FLOAT_EQ(texts[3].bounds.y, top);  // best bid
  EXPECT_FLOAT_EQ(texts[7].bounds.y, top + 4 * 14);
}

}  // namespace
}  // namespace visualization
