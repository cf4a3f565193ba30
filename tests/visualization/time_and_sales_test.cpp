#include "src/visualization/time_and_sales.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "src/visualization/module_message.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"
#include "tests/visualization/narrow_tables.hpp"
#include "ui/typeset/engine.hpp"

namespace visualization {
namespace {

using fixture::trade;

struct TableView {
  explicit TableView(std::vector<data::Trade> t) : trades(std::move(t)) {}
  std::vector<data::Trade> trades;
  TradeTableSettings settings;
  std::int32_t offset = 0;
  ThemeHandle theme = fixture::default_theme();

  fixture::Drawn<ModuleMessage> draw(ui::Size size) const {
    return fixture::draw<ModuleMessage>(
        [this]() -> ui::Element<ModuleMessage> {
          return TradeTable(trades, settings, theme.palette, offset);
        },
        size);
  }
  const Palette& p() const { return *theme.palette; }
};

std::vector<TradeRow> all_rows(const std::vector<data::Trade>& trades, bool accumulate) {
  std::vector<TradeRow> out;
  AccumulatedTrades rows(trades, accumulate);
  while (auto row = rows.next()) out.push_back(*row);
  return out;
}

TEST(AccumulatedTrades, MergesConsecutiveTradesAtOnePrice) {
  // Oldest first: 100.4, then 100.50, then the newest 100.5.
  auto rows = all_rows(
      {trade(100.4, 1, 1, 0, 1), trade(100.50, 2, 2, 3, 2), trade(100.5, 1, 3, 1, 3)}, true);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_DOUBLE_EQ(rows[0].amount.value, 5);
  EXPECT_EQ(rows[0].amount.precision, 3);
  EXPECT_EQ(rows[0].price.precision, 1);  // the newest trade's
  EXPECT_EQ(rows[0].time, fixture::at_seconds(3));
  EXPECT_EQ(rows[0].direction, Direction::Up);
  EXPECT_EQ(rows[1].direction, Direction::None);
}

TEST(AccumulatedTrades, PricesCompareAtTheLargerPrecisionAfterRounding) {
  struct Row {
    const char* name;
    double older, newer;
    std::uint8_t older_p, newer_p;
    std::size_t rows;
  };
  const Row rows[] = {{"1.234 then 1.23", 1.234, 1.23, 3, 2, 2},
                      {"0.28 then 0.29 stay apart", 0.28, 0.29, 2, 2, 2},
                      {"2.00 then 2.01 stay apart", 2.00, 2.01, 2, 2, 2},
                      {"equal prices merge", 0.29, 0.29, 2, 2, 1},
                      {"NaN never merges", std::nan(""), std::nan(""), 2, 2, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto out = all_rows(
        {trade(row.older, row.older_p, 1, 0, 1), trade(row.newer, row.newer_p, 1, 0, 2)}, true);
    EXPECT_EQ(out.size(), row.rows);
  }
  EXPECT_EQ(all_rows({trade(1, 0, 1, 0, 1), trade(1, 0, 1, 0, 2)}, false).size(), 2u);
}

TEST(TradeRows, QuoteUnitsAndMinimumAmountAfterMerging) {
  std::vector<data::Trade> trades = {trade(10.5, 1, 2, 0, 1)};
  TradeRows at_21(trades, false, 21, true);
  auto row = at_21.next();
  ASSERT_TRUE(row);
  EXPECT_DOUBLE_EQ(row->amount.value, 21);
  EXPECT_EQ(row->amount.precision, 1);
  TradeRows above(trades, false, 21.5, true);
  EXPECT_FALSE(above.next());
  std::vector<data::Trade> small = {trade(5, 0, 1, 0, 1), trade(5, 0, 1, 0, 2)};
  EXPECT_TRUE(TradeRows(small, true, 2, false).next());  // the run passes as a whole
  std::vector<data::Trade> nan = {trade(5, 0, std::nan(""), 0, 1)};
  EXPECT_FALSE(TradeRows(nan, false, 0, false).next());
}

TEST(TradeTable, RowsFitTheHeight) {
  TableView v({trade(1, 0, 1, 0, 1), trade(2, 0, 1, 0, 2), trade(3, 0, 1, 0, 3)});
  struct Row {
    float height;
    std::size_t rows;
  };
  const Row rows[] = {{13, 0}, {27, 1}, {28, 2}, {100, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.height);
    // Five columns at this width: time, side, price, amount texts per row.
    EXPECT_EQ(v.draw({400, row.height}).texts().size(), 4 * row.rows);
  }
}

// A height beyond every row count takes every trade; the count saturates instead of overflowing
// its integer.
TEST(TradeTable, HugeAndInfiniteHeightsTakeEveryTrade) {
  const TableView v({trade(1, 0, 1, 0, 1), trade(2, 0, 1, 0, 2), trade(3, 0, 1, 0, 3)});
  const TradeTable table(v.trades, v.settings, v.theme.palette, 0);
  for (float height : {1e30f, std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(height);
    auto list = fixture::draw_directly(table, {0, 0, 400, height});
    EXPECT_EQ(ui::test::texts(list).size(), 4u * 3);
  }
}

TEST(TradeTable, FittingExampleAt365And364) {
  // Columns are counted in characters of the default font, 7 px each at size 14: widest price
  // "12,345.67" 63 px, widest amount "1,234.57" 56 px, long time 84, long side 21, wide bar 84.
  TableView v({trade(12345.67, 2, 1234.567, 3, 45296.789)});
  auto wide = v.draw({365, 14});
  auto texts = wide.texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].text, "12:34:56.789");
  EXPECT_FLOAT_EQ(texts[0].bounds.x, 5);
  EXPECT_EQ(texts[1].text, "Bid");
  EXPECT_FLOAT_EQ(texts[1].bounds.x, 102);
  EXPECT_EQ(texts[2].text, "12,345.67");
  EXPECT_FLOAT_EQ(texts[2].bounds.right(), 136 + 63);
  EXPECT_EQ(texts[3].text, "1,234.57");
  EXPECT_FLOAT_EQ(texts[3].bounds.right(), 212 + 56);
  auto bars = wide.rectangles();
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_FLOAT_EQ(bars[0].bounds.width, 84);
  EXPECT_FLOAT_EQ(bars[0].bounds.right(), 365);

  auto narrower = v.draw({364, 14}).texts();
  ASSERT_EQ(narrower.size(), 4u);
  EXPECT_EQ(narrower[0].text, "12:34:56");
  EXPECT_EQ(narrower[1].text, "Bid");
}

TEST(TradeColumns, ReductionOrder) {
  // At 6.5 px per character: widths 58.5 and 52; each row just below the width the previous plan
  // needs.
  struct Row {
    float width;
    TradeColumns::Time time;
    TradeColumns::SideColumn side;
    TradeColumns::Bar bar;
    bool amount;
  };
  using T = TradeColumns::Time;
  using S = TradeColumns::SideColumn;
  using B = TradeColumns::Bar;
  const Row rows[] = {
      {343, T::Long, S::Long, B::Wide, true},       {342, T::Short, S::Long, B::Wide, true},
      {316, T::Short, S::Short, B::Wide, true},     {303, T::Short, S::Short, B::Narrow, true},
      {264, T::Short, S::Hidden, B::Narrow, true},  {245, T::Short, S::Hidden, B::Hidden, true},
      {193, T::Hidden, S::Hidden, B::Hidden, true}, {128, T::Hidden, S::Hidden, B::Hidden, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    auto plan = TradeColumns::fit(6.5f, 58.5f, 52, row.width);
    EXPECT_EQ(plan.time, row.time);
    EXPECT_EQ(plan.side, row.side);
    EXPECT_EQ(plan.bar, row.bar);
    EXPECT_EQ(plan.amount_shown, row.amount);
  }
}

// Every width a pane can take, and prices of every length: no column loses its first digits and
// none is drawn over another. Only a price alone, wider than the pane, runs off its right edge.
TEST(TradeTable, NumbersKeepTheirDigitsAndTheirColumnsAtEveryWidth) {
  fixture::expect_numbers_fit_at_every_width(
      [](const fixture::PriceOfLength& price) {
        return TableView({trade(price.value, price.precision, 1.5, 2, 45296.789),
                          trade(price.value / 2, price.precision, 0.25, 2, 45297)});
      },
      28, 2);
}

// At a fractional interface scale a pane is a fractional number of logical pixels wide. Each
// column starts on the pixel its exact position floors to, never one to the left of it.
TEST(TradeTable, ColumnsLandOnTheirPixelAtFractionalWidths) {
  TableView v({trade(12345.67, 2, 1234.567, 3, 45296.789)});
  const float advance =
      fixture::text_engine()
          .measure("0", fixture::text_engine().resolve(ui::Font::DEFAULT), 14, ui::kUnbounded)
          .width;
  const auto price_width = static_cast<long double>(9 * advance);   // "12,345.67"
  const auto amount_width = static_cast<long double>(8 * advance);  // "1,234.57"
  int checked = 0;
  for (int tenths = 11; tenths < 40; ++tenths) {
    if (tenths % 10 == 0) continue;
    const double scale = tenths / 10.0;
    for (int physical = 200; physical <= 1000; ++physical) {
      const float width = static_cast<float>(physical) / static_cast<float>(scale);
      const TradeColumns plan = TradeColumns::fit(advance, static_cast<float>(price_width),
                                                  static_cast<float>(amount_width), width);
      if (plan.time == TradeColumns::Time::Hidden || !plan.amount_shown) continue;
      SCOPED_TRACE(testing::Message() << physical << " px at " << scale << ": " << width);
      // The exact positions, each start floored once.
      const long double shown =
          plan.time_width() + plan.side_width() + price_width + amount_width + plan.bar_width();
      const int count = static_cast<int>(count_visible_columns(plan));
      const long double k = count - 1, free = width - shown;
      const long double gap = plan.bar == TradeColumns::Bar::Hidden
                                  ? (free - 10) / k
                                  : std::min<long double>((free - 5) / k, 26);
      long double q = 5 + plan.time_width() + gap;
      std::vector<long double> starts;
      if (plan.side != TradeColumns::SideColumn::Hidden) {
        starts.push_back(std::floor(q));
        q += plan.side_width() + gap;
      }
      starts.push_back(std::floor(q) + price_width);
      q += price_width + gap;
      starts.push_back(std::floor(q) + amount_width);

      const auto texts = v.draw({width, 14}).texts();
      ASSERT_EQ(texts.size(), starts.size() + 1);
      for (std::size_t i = 0; i < starts.size(); ++i) {
        const ui::Rectangle& box = texts[i + 1].bounds;
        const float at =
            texts[i + 1].horizontal == ui::HorizontalAlignment::Right ? box.right() : box.x;
        EXPECT_EQ(at, static_cast<float>(starts[i])) << texts[i + 1].text;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 10000);
}

// The columns, their gaps and the bar space tile the pane's width wherever the pane stands: the
// one trade's bar, the longest, takes the bar column's whole width (and what the gaps leave over
// once they stop growing), to the pixel, at every position and width.
TEST(TradeTable, TheBarSpaceIsTheSameWhereverThePaneStands) {
  const TableView v({trade(1.5, 1, 1.5, 1, 45296.789)});
  const TradeTable table(v.trades, v.settings, v.theme.palette, 0);
  const float advance =
      fixture::text_engine()
          .measure("0", fixture::text_engine().resolve(ui::Font::DEFAULT), 14, ui::kUnbounded)
          .width;
  ASSERT_EQ(advance, 7);  // so every width below is a whole number of pixels
  int shown = 0;
  for (int width = 120; width < 320; ++width) {
    const TradeColumns plan = TradeColumns::fit(advance, 3 * advance, 3 * advance, width);
    if (plan.bar == TradeColumns::Bar::Hidden) continue;
    const double gaps = count_visible_columns(plan) - 1;
    const double left_over = width - 5 - plan.total_width() - 26 * gaps;
    const float expected = static_cast<float>(plan.bar_width() + std::max(left_over, 0.0));
    for (int x = 0; x < 200; ++x) {
      const auto bars = fixture::quads(
          fixture::draw_directly(table, {static_cast<float>(x), 0, static_cast<float>(width), 14}));
      ASSERT_EQ(bars.size(), 1u);
      EXPECT_EQ(bars[0].bounds.width, expected) << "pane at x " << x << ", " << width << " wide";
      ++shown;
    }
  }
  EXPECT_GT(shown, 10000);
}

// A lone price is centred; one wider than the pane is left out, never cut into another price.
TEST(TradeTable, LonePriceIsCentredButNeverLeftOfThePane) {
  TableView v({trade(12345.67, 2, 1234.567, 3, 1)});
  auto texts = v.draw({100, 14}).texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_FLOAT_EQ(texts[0].bounds.right(), 50 + 63 / 2.0f);
  auto tight = v.draw({63, 14}).texts();
  ASSERT_EQ(tight.size(), 1u);
  EXPECT_FLOAT_EQ(tight[0].bounds.x, 0);
  EXPECT_TRUE(v.draw({62, 14}).texts().empty());
  EXPECT_TRUE(v.draw({40, 14}).texts().empty());
}

TEST(TradeTable, RowColoursByDirectionAndSide) {
  using data::Side;
  struct Row {
    const char* name;
    double older, newer;
    std::optional<Side> side;
    dashboard::ColorMode mode;
    std::size_t text, wash;
  };
  const Row rows[] = {
      {"up buy", 1, 2, Side::Bid, dashboard::ColorMode::TwoColor, 11, 13},
      {"up sell, two colours", 1, 2, Side::Ask, dashboard::ColorMode::TwoColor, 11, 13},
      {"up sell, four colours", 1, 2, Side::Ask, dashboard::ColorMode::FourColor, 20, 22},
      {"down buy, four colours", 2, 1, Side::Bid, dashboard::ColorMode::FourColor, 17, 19},
      {"down sell", 2, 1, Side::Ask, dashboard::ColorMode::FourColor, 14, 16},
      {"level buy", 1, 1, Side::Bid, dashboard::ColorMode::TwoColor, 12, 13},
      {"level sell", 1, 1, Side::Ask, dashboard::ColorMode::TwoColor, 15, 16},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TableView v({trade(row.older, 0, 1, 0, 1, row.side), trade(row.newer, 0, 1, 0, 2, row.side)});
    v.settings.color_mode = row.mode;
    auto drawn = v.draw({400, 14});
    EXPECT_EQ(drawn.texts()[0].color, v.p()[row.text]);
    EXPECT_EQ(drawn.rectangles()[0].background, v.p()[row.wash]);
  }
}

TEST(TradeTable, NeutralRowsAndUnknownSides) {
  TableView single({trade(5, 0, 1, 0, 1, std::nullopt)});
  auto drawn = single.draw({400, 14});
  EXPECT_EQ(drawn.texts()[0].color, single.p()[2]);
  EXPECT_EQ(drawn.texts()[1].text, "-");
  EXPECT_EQ(drawn.rectangles()[0].background, single.p()[3].with_alpha(0.2f));
  // A level row of unknown side takes the colours of the row above; the first row's are 2 and 3.
  TableView level({trade(5, 0, 1, 0, 1), trade(5, 0, 1, 0, 2, std::nullopt)});
  auto first = level.draw({400, 28});
  EXPECT_EQ(first.texts()[0].color, level.p()[2]);
  EXPECT_EQ(first.rectangles()[0].background, level.p()[3]);
}

TEST(TradeTable, HighlightFromTheThresholdOnAndOffsetTimes) {
  TableView v({trade(5, 0, 2, 0, 1), trade(6, 0, 3, 0, 3600 * 5 + 1)});
  v.settings.highlight = true;
  v.settings.highlight_threshold = 3;
  v.settings.minimum_amount = 2;
  auto drawn = v.draw({400, 28});
  auto rects = drawn.rectangles();
  ASSERT_EQ(rects.size(), 3u);  // highlight and bar of the newest row, bar of the other
  EXPECT_FLOAT_EQ(rects[0].bounds.width, 400);
  EXPECT_FLOAT_EQ(rects[0].bounds.height, 13);
  EXPECT_EQ(drawn.texts()[0].text, "05:00:01.000");
  v.offset = 3600;
  EXPECT_EQ(v.draw({400, 28}).texts()[0].text, "06:00:01.000");
}

// The table is drawn after the view that built it returned: it keeps the offset it was given,
// whatever becomes of the caller's variable.
TEST(TradeTable, DrawsTimesWithTheOffsetItWasBuiltWith) {
  const std::vector<data::Trade> trades = {trade(5, 0, 2, 0, 3600 * 5 + 1)};
  const ThemeHandle theme = fixture::default_theme();
  std::int32_t offset = 3600;
  auto drawn = fixture::draw<ModuleMessage>(
      [&]() -> ui::Element<ModuleMessage> {
        ui::Element<ModuleMessage> table =
            TradeTable(trades, TradeTableSettings{}, theme.palette, offset);
        offset = -7 * 3600;
        return table;
      },
      {400, 14});
  EXPECT_EQ(drawn.texts()[0].text, "06:00:01.000");
}

}  // namespace
}  // namespace visualization
