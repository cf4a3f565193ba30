// Row heights, value ranges, padding, scales and the horizontal mappings of a chart.
#include <gtest/gtest.h>

#include <cmath>

#include "chart/axis.hpp"
#include "chart/row_scale.hpp"
#include "tests/chart/fakes.hpp"

namespace chart {
namespace {

using testing::fake;
using testing::PaneCells;
using testing::portion_row;

// Of the 435 pixels, 35 go to the time band, and the other 400 are split 4 to 1 into 320 and 80.
// In width, 100 of the 600 pixels are kept free on the right, so the view ends at 500.
TEST(ChartLayout, TwoPortionRowsShareTheHeightAboveTheTimeBand) {
  PaneCells cells;
  auto chart = cells.time_chart();
  chart.rows.push_back(portion_row<TimeAxis>(4, 20));
  chart.rows.back().elements.push_back(
      fake<TimeAxis>(XRange<std::int64_t>{0, 60}, ValueRange{100, 200}));
  chart.rows.push_back(portion_row<TimeAxis>(1, 1));
  chart.rows.back().elements.push_back(fake<TimeAxis>(XRange<std::int64_t>{0, 60}));

  const auto layout = chart.layout({600, 435});
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->view.right, 500);
  EXPECT_EQ(layout->view.left, 0);
  ASSERT_EQ(layout->scales.size(), 2u);
  const RowScale& price = layout->scales[0];
  const RowScale& volume = layout->scales[1];
  EXPECT_EQ(price.top, 0);
  EXPECT_EQ(price.bottom, 320);
  EXPECT_EQ(volume.top, 320);
  EXPECT_EQ(volume.bottom, 400);
  EXPECT_EQ(price.padding, -20);
  EXPECT_EQ(volume.padding, -40);  // a flat row: its one value in the middle
  // The padding is taken from both ends of the row: (-320 + 2 * 20) / 100 = -2.8 pixels per unit.
  // It is negative because y grows downwards, so 100 lands at 320 - 20 = 300 and 200 at 20.
  EXPECT_DOUBLE_EQ(price.scale, -2.8);
  EXPECT_DOUBLE_EQ(price.y(100), 300);
  EXPECT_DOUBLE_EQ(price.y(200), 20);
  // The volume row has no element answering a range: (0, 0), so no scale.
  EXPECT_EQ(volume.min, 0);
  EXPECT_EQ(volume.max, 0);
  EXPECT_EQ(volume.scale, 0);
}

// 535 less the 35-pixel band leaves 500. The fixed row takes 100, and the remaining 400 are split
// 3 to 1 into 300 and 100, hence the bottoms 100, 400 and 500.
TEST(ChartLayout, FixedRowsTakeTheirPixelsFirst) {
  PaneCells cells;
  auto chart = cells.index_chart();
  Row<IndexAxis> fixed;
  fixed.height.value = RowHeight::Fixed{100};
  chart.rows.push_back(std::move(fixed));
  chart.rows.push_back(portion_row<IndexAxis>(3, 0));
  chart.rows.push_back(portion_row<IndexAxis>(1, 0));
  // One element with an x range is enough for the whole chart; without it layout would return
  // nothing and there would be no rows to check.
  chart.rows[1].elements.push_back(fake<IndexAxis>(XRange<IndexX>{{1, {}}, {2, {}}}));
  const auto layout = chart.layout({400, 535});
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->scales[0].bottom, 100);
  EXPECT_EQ(layout->scales[1].bottom, 400);
  EXPECT_EQ(layout->scales[2].bottom, 500);
}

// The smallest first and the largest last are taken separately, so the two ends may come from
// different elements: here 2 from the second and 9 from the first.
TEST(ChartLayout, XRangeMergesFirstAndLast) {
  PaneCells cells;
  auto chart = cells.one_row_time_chart();
  chart.rows[0].elements.push_back(fake<TimeAxis>(XRange<std::int64_t>{5, 9}));
  chart.rows[0].elements.push_back(fake<TimeAxis>(XRange<std::int64_t>{2, 7}));
  const auto layout = chart.layout({600, 435});
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->view.first, 2);
  EXPECT_EQ(layout->view.last, 9);

  PaneCells tick_cells;
  auto ticks = tick_cells.index_chart();
  const TickTime t3{std::chrono::seconds(3)}, t12{std::chrono::seconds(12)};
  ticks.rows.push_back(portion_row<IndexAxis>(1, 0));
  // The ends that lose, 10 and 5, have no time. The expected results thus show that a time travels
  // with the index it belongs to.
  ticks.rows[0].elements.push_back(fake<IndexAxis>(XRange<IndexX>{{3, t3}, {10, {}}}));
  ticks.rows[0].elements.push_back(fake<IndexAxis>(XRange<IndexX>{{5, {}}, {12, t12}}));
  const auto tick_layout = ticks.layout({600, 435});
  ASSERT_TRUE(tick_layout);
  EXPECT_EQ(tick_layout->view.first, (IndexX{3, t3}));
  EXPECT_EQ(tick_layout->view.last, (IndexX{12, t12}));
}

// An element with no value range is passed over, and so is an empty one even if it answers:
// counting the third element would stretch the range to -5..50.
TEST(ChartLayout, RowRangeIsTheUnionOfTheAnswers) {
  PaneCells cells;
  auto chart = cells.one_row_time_chart();
  chart.rows[0].elements.push_back(fake<TimeAxis>(XRange<std::int64_t>{0, 1}));  // nothing in view
  chart.rows[0].elements.push_back(fake<TimeAxis>(XRange<std::int64_t>{0, 1}, ValueRange{10, 20}));
  chart.rows[0].elements.push_back(fake<TimeAxis>(std::nullopt, ValueRange{-5, 50}));  // empty
  auto layout = chart.layout({600, 435});
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->scales[0].min, 10);
  EXPECT_EQ(layout->scales[0].max, 20);

  // A range set on the row replaces the elements' answers rather than joining them; a union would
  // give 1..20.
  chart.rows[0].range = ValueRange{1, 2};
  layout = chart.layout({600, 435});
  EXPECT_EQ(layout->scales[0].min, 1);
  EXPECT_EQ(layout->scales[0].max, 2);
}

TEST(ChartLayout, AllEmptyDrawsNothing) {
  PaneCells cells;
  auto chart = cells.one_row_time_chart();
  chart.rows[0].elements.push_back(fake<TimeAxis>(std::nullopt));
  // With no x range from any element there is nothing to place, so layout returns no value. Draw
  // then returns an empty list and leaves the axes cache unfilled.
  EXPECT_FALSE(chart.layout({600, 435}));
  EXPECT_TRUE(chart.draw({0, 0, 600, 435}, {}).empty());
  EXPECT_TRUE(cells.state.axes.empty());
}

TEST(ChartLayout, ALowCanvasGivesNegativeRowsWithoutFailing) {
  PaneCells cells;
  auto chart = cells.time_chart();
  chart.rows.push_back(portion_row<TimeAxis>(4, 20));
  chart.rows.push_back(portion_row<TimeAxis>(1, 1));
  chart.rows[0].elements.push_back(fake<TimeAxis>(XRange<std::int64_t>{0, 60}, ValueRange{1, 2}));
  // 30 pixels less the 35-pixel band leaves -5, which the weights split into -4 and -1. Layout and
  // draw must accept such heights, as a pane can be made this small.
  const auto layout = chart.layout({600, 30});
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->scales[0].bottom, -4);
  EXPECT_EQ(layout->scales[1].bottom, -5);
  EXPECT_EQ(chart.draw({0, 0, 600, 30}, {}).size(), 2u);
}

// Padding is a tenth of the row's height, capped by max_padding: 32 becomes 20 in the first case,
// while NaN sets no cap and leaves 32. Logarithmic rows divide by the difference of base-10
// logarithms, so 100..10000 gives -280 / 2 = -140. Where no scale can be formed, scale and inverse
// are both 0, which avoids a division by zero. With max below min the padding changes sign: (-320
// - 40) / -100 = 3.6.
TEST(RowScale, ScalesAndPaddingByTable) {
  struct Case {
    double min, max;
    float top, bottom, max_padding;
    bool log;
    float padding;
    double scale, inverse;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {100, 200, 0, 320, 20, false, -20, -2.8, 1 / -2.8},
      {100, 10000, 0, 320, 20, true, -20, -140, 1 / -140.0},
      {5, 5, 0, 320, 20, false, -160, 0, 0},  // a single value: in the middle of the row
      {5, 5, 320, 400, 1, true, -40, 0, 0},   // also on a logarithmic row
      {0, 10, 0, 320, 20, true, -20, 0, 0},   // log row with min 0
      {100, 200, 320, 400, 1, false, -1, -0.78, 1 / -0.78},
      {100, 200, 0, 320, nan, false, -32, -2.56, 1 / -2.56},  // NaN max_padding
      {200, 100, 0, 320, 20, false, 20, 3.6, 1 / 3.6},        // max below min
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " log " << c.log);
    const RowScale s = make_row_scale(c.min, c.max, c.top, c.bottom, c.max_padding, c.log);
    EXPECT_EQ(s.padding, c.padding);
    EXPECT_NEAR(s.scale, c.scale, 1e-12);
    EXPECT_NEAR(s.inverse, c.inverse, 1e-12);
  }
}

TEST(RowScale, InverseMapsPixelsBackToValues) {
  const RowScale linear = make_row_scale(100, 200, 0, 320, 20, false);
  EXPECT_DOUBLE_EQ(linear.value_at(300), 100);
  EXPECT_DOUBLE_EQ(linear.value_at(20), 200);
  const RowScale log = make_row_scale(100, 10000, 0, 320, 20, true);
  // 1000 is one decade above the minimum, so it sits 140 pixels above y 300, at 160.
  EXPECT_DOUBLE_EQ(log.y(1000), 160);
  EXPECT_NEAR(log.value_at(160), 1000, 1e-9);
  // Pixels in the padding still map to values, outside the range: 320 is 20 pixels below the
  // minimum's place, which gives a value under 100.
  EXPECT_NEAR(log.value_at(320), 100 * std::pow(10, -20 / 140.0), 1e-9);
}

// Each precision choice of the mappings, pinned by a value that differs in the other one.
TEST(Precision, BottomPlusPaddingIsSinglePrecision) {
  RowScale s;
  // This is 2 to the power 24, above which floats are 2 apart. Adding 1 therefore changes nothing
  // in single precision, while double would give 16777217.
  s.bottom = 16777216.0f;
  s.padding = 1.0f;  // lost in single precision
  s.scale = 1;
  EXPECT_EQ(s.y(0), 16777216.0);
}

TEST(Precision, ScaleNumeratorIsSinglePrecision) {
  // max_padding 0.25: numerator -16777216 + 0.5 rounds to -16777216 in single precision.
  const RowScale s = make_row_scale(0, 1, 0, 16777216.0f, 0.25f, false);
  // The value range is 1, so the scale is the numerator itself. In double it would be -16777215.5.
  EXPECT_EQ(s.scale, -16777216.0);
}

TEST(Precision, TimeXDividesInDoubleAndPlacesInSingle) {
  // With a body of 1 and no gap each bar is one pixel wide, so the bar count can be read straight
  // from the x that comes back.
  TimeAxis axis{.interval = 60, .shift = 0, .body_width = 1, .gap = 0, .offset = 0};
  const XView<TimeAxis> view{
      .axis = &axis, .first = 0, .last = 16777217LL * 60, .left = 0, .right = 1000};
  // 16777217 bars back: exact in double, 16777216 in single, and + 0.5 is lost there too.
  EXPECT_EQ(time_x(view, 0), 1000.0f - 16777216.0f);
  // Halves round up: 30 s back is bar 1, 29 s is bar 0.
  EXPECT_EQ(time_x(view, view.last - 30), 1000.0f - 1.5f);
  EXPECT_EQ(time_x(view, view.last - 29), 1000.0f - 0.5f);
}

TEST(Precision, IndexXIsSinglePrecision) {
  IndexAxis axis{.shift = 0, .spacing = 1, .offset = 0};
  const XView<IndexAxis> view{
      .axis = &axis, .first = {}, .last = {16777217, {}}, .left = 0, .right = 0};
  // The index distance 16777217 has no exact float and becomes 16777216. Double arithmetic would
  // give a result one lower.
  EXPECT_EQ(index_x(view, 0), -16777216.0f);
  // The views hold a pointer to axis, so this assignment changes what the earlier view sees as
  // well; its check has to come first.
  axis = {.shift = 2, .spacing = 3, .offset = 4};
  const XView<IndexAxis> near{
      .axis = &axis, .first = {}, .last = {10, {}}, .left = 0, .right = 500};
  // Index 8 is 2 ticks back from 10. With the offset of 4 that makes 6 ticks of 3 pixels, and the
  // shift takes 2 more: 500 - 18 - 2 = 480.
  EXPECT_EQ(index_x(near, 8), 500 - (4 + 2) * 3 - 2);
}

}  // namespace
}  // namespace chart
