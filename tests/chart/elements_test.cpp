// What the candle, bar, line and marker elements draw and answer, from small fixtures.
#include <gtest/gtest.h>

#include "chart/elements/bar_element.hpp"
#include "chart/elements/candle_element.hpp"
#include "chart/elements/tick_elements.hpp"
#include "tests/chart/recording_surface.hpp"
#include "tests/chart/test_values.hpp"

namespace chart {
namespace {

using testing::Filled;
using testing::Line;
using testing::RecordingSurface;
using testing::Rect;
using testing::seg;
using testing::Stroked;

// Strokes and fills of one hue differ in colour, so an expected colour also tells which of the two
// paints was used.
const Color kGreen{0, 1, 0, 1}, kGreenFill{0, 0.5f, 0, 1};
const Color kRedFill{0.5f, 0, 0, 1};
const Color kYellow{1, 1, 0, 1}, kYellowFill{1, 1, 0, 0.6f};
const Color kGrey{0.5f, 0.5f, 0.5f, 1};

// y(v) = 100 - v on every row of these tests.
const RowScale kRow{.min = 0,
                    .max = 100,
                    .scale = -1,
                    .inverse = -1,
                    .bottom = 100,
                    .top = 0,
                    .padding = 0,
                    .logarithmic = false};

// Minute bars 10 pixels apart (body 5), the newest at t = 600 in column 95.
struct TimeFixture {
  // A bar takes body plus gap, 10 pixels, and stands in the middle of its slot: the newest slot
  // spans 90 to 100, so t = 600 lies at 95 and t = 540 at 85.
  TimeAxis axis{.interval = 60, .shift = 0, .body_width = 5, .gap = 5, .offset = 0};
  // The view is a plain pointer to the axis beside it, so the fixture must stay where it was
  // built: a copy's view would still point at the axis of the first.
  XView<TimeAxis> view{.axis = &axis, .first = 0, .last = 600, .left = 0, .right = 100};
};

// The first pair paints rising candles and the second falling ones. Only falling bodies are filled
// in the tests below.
CandleColors two_colors() {
  return {CandleColors::TwoColor{{kGreen, kGreenFill}, {kRed, kRedFill}}};
}
// The order is that of the groups: rising with an up body, falling with a down body, rising with a
// down body, falling with an up body. Only the two down bodies have a fill colour.
CandleColors four_colors() {
  return {CandleColors::FourColor{kGreen, {kRed, kRedFill}, {kYellow, kYellowFill}, kGrey}};
}

// Both at() and std::get throw on a missing or different operation, so a wrong recording fails the
// test instead of reading out of bounds.
std::vector<Line> stroke_lines(const RecordingSurface& s, std::size_t i) {
  return std::get<Stroked>(s.ops.at(i)).lines;
}

// Checks exact geometry. For the candle at 540, open 10 and close 20 are rows 90 and 80. The lower
// wick runs from 96 to 91, one past the low's row 95 and one past the body's last row, so that
// both end rows are covered whole.
TEST(CandleElement, WideCandlesWithWicksAndFilledDownBodies) {
  TimeFixture f;
  const std::vector<CandleBar> series = {{540, 10, 30, 5, 20}, {600, 25, 40, 15, 18}};
  const CandleElement candles(series, two_colors(), ChartStyle::Candle, 5);
  RecordingSurface s({200, 135});
  candles.draw(s, kRow, f.view);
  // One fill for the down body comes first, then one stroke for each colour with all its candles'
  // lines.
  ASSERT_EQ(s.ops.size(), 3u);
  const Rect fill = std::get<Rect>(s.ops[0]);
  // The fill is the inside of the outline: columns 93 to 97 without the outer two leave 3 from 94,
  // and rows 75 to 82 without the outer two leave 6 from 76.
  EXPECT_EQ(fill.top_left, (Point{94, 76}));
  EXPECT_EQ(fill.size, (Size{3, 6}));
  EXPECT_EQ(fill.color, kRedFill);
  EXPECT_EQ(std::get<Stroked>(s.ops[1]).color, kGreen);
  // The body outline is an open path that starts half a pixel left of its corner and ends half a
  // pixel above it, so the two ends overlap and the corner pixel is covered.
  EXPECT_EQ(stroke_lines(s, 1),
            (std::vector<Line>{
                seg({85.5f, 96}, {85.5f, 91}), seg({85.5f, 70}, {85.5f, 80}),
                Line{{{83, 80.5f}, {87.5f, 80.5f}, {87.5f, 90.5f}, {83.5f, 90.5f}, {83.5f, 80}}}}));
  EXPECT_EQ(std::get<Stroked>(s.ops[2]).color, kRed);
  EXPECT_EQ(stroke_lines(s, 2),
            (std::vector<Line>{
                seg({95.5f, 86}, {95.5f, 83}), seg({95.5f, 60}, {95.5f, 75}),
                Line{{{93, 75.5f}, {97.5f, 75.5f}, {97.5f, 82.5f}, {93.5f, 82.5f}, {93.5f, 75}}}}));
}

// Covers how the style and the width choose the shape. A width of 1 collapses the body or the
// candle to one vertical line, at least one row high, and the bar styles put the open on the left
// of the column and the close on the right.
TEST(CandleElement, ShapesByStyleAndWidth) {
  struct Case {
    const char* name;
    CandleBar candle;
    ChartStyle style;
    std::uint8_t width;
    std::vector<Line> lines;
  };
  // One candle at t = 600: column 95; open 30 is row 70, close 20 is row 80 (a down body).
  const Case cases[] = {
      {"flat body",
       {600, 30, 40, 10, 30},
       ChartStyle::CandleBody,
       5,
       {seg({93, 70.5f}, {98, 70.5f})}},
      {"even width counts one more",
       {600, 30, 40, 10, 20},
       ChartStyle::CandleBody,
       4,
       {Line{{{93, 70.5f}, {97.5f, 70.5f}, {97.5f, 80.5f}, {93.5f, 80.5f}, {93.5f, 70}}}}},
      {"thin body",
       {600, 30, 40, 10, 20},
       ChartStyle::CandleBody,
       1,
       {seg({95.5f, 80}, {95.5f, 70})}},
      {"thin flat body",
       {600, 30, 40, 10, 30},
       ChartStyle::CandleBody,
       1,
       {seg({95.5f, 71}, {95.5f, 70})}},
      {"thin candle",
       {600, 30, 40, 10, 20},
       ChartStyle::Candle,
       1,
       {seg({95.5f, 91}, {95.5f, 60})}},
      {"thin candle of one row",
       {600, 30, 30, 30, 30},
       ChartStyle::Candle,
       1,
       {seg({95.5f, 71}, {95.5f, 70})}},
      {"ohlc",
       {600, 30, 40, 10, 20},
       ChartStyle::OpenHighLowClose,
       5,
       {seg({93, 70.5f}, {95, 70.5f}), seg({96, 80.5f}, {98, 80.5f}),
        seg({95.5f, 91}, {95.5f, 60})}},
      {"hlc",
       {600, 30, 40, 10, 20},
       ChartStyle::HighLowClose,
       5,
       {seg({96, 80.5f}, {98, 80.5f}), seg({95.5f, 91}, {95.5f, 60})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeFixture f;
    const std::vector<CandleBar> series = {c.candle};
    RecordingSurface s({200, 135});
    CandleElement(series, two_colors(), c.style, c.width).draw(s, kRow, f.view);
    const auto strokes = s.all<Stroked>();
    // Both colours are stroked even when one has no lines, hence two strokes for a single candle.
    ASSERT_EQ(strokes.size(), 2u);
    // The sum shows that the other stroke is empty, so the next check can take whichever has
    // lines. Which colour that is does not matter here.
    EXPECT_EQ(strokes[0].lines.size() + strokes[1].lines.size(), c.lines.size());
    EXPECT_EQ(strokes[0].lines.empty() ? strokes[1].lines : strokes[0].lines, c.lines);
  }
}

// Rising or falling is judged against the previous candle's close, while up or down compares a
// candle's close with its own open. The two are independent and together pick one of four groups.
TEST(CandleElement, FourColoursFollowCloseAndBody) {
  TimeFixture f;
  // Old candle left of the view sets the first visible candle's reference close: 50.
  const std::vector<CandleBar> series = {
      {-6000, 40, 60, 30, 50},
      {540, 55, 60, 40, 45},  // falling (45 < 50), down body: group 1, filled red
      {600, 40, 60, 40, 47},  // rising (47 >= 45), up body: group 0
  };
  RecordingSurface s({200, 135});
  CandleElement(series, four_colors(), ChartStyle::Candle, 5).draw(s, kRow, f.view);
  const auto strokes = s.all<Stroked>();
  // Strokes come in group order and include the groups without candles, so an index here is a
  // group number.
  ASSERT_EQ(strokes.size(), 4u);
  EXPECT_EQ(strokes[0].color, kGreen);
  EXPECT_EQ(strokes[1].color, kRed);
  EXPECT_EQ(strokes[2].color, kYellow);
  EXPECT_EQ(strokes[3].color, kGrey);
  // The body outline is the last line of a candle, and its first point is the left edge: 95 - 2 =
  // 93 for the newest, 85 - 2 = 83 for the one before.
  EXPECT_EQ(strokes[0].lines.back().points.front().x, 93);  // the candle at 600
  EXPECT_EQ(strokes[1].lines.back().points.front().x, 83);  // the candle at 540
  ASSERT_EQ(s.all<Rect>().size(), 1u);
  EXPECT_EQ(s.all<Rect>()[0].color, kRedFill);

  // The second candle closes at 20, above the previous close of 10 but below its own open of 40,
  // which puts it in the third group with the yellow fill.
  const std::vector<CandleBar> rising_down = {{540, 10, 20, 5, 10}, {600, 40, 45, 10, 20}};
  RecordingSurface s2({200, 135});
  CandleElement(rising_down, four_colors(), ChartStyle::Candle, 5).draw(s2, kRow, f.view);
  EXPECT_EQ(s2.all<Stroked>()[2].lines.size(), 3u);  // wicks and body, rising down
  EXPECT_EQ(s2.all<Rect>()[0].color, kYellowFill);
}

// The value range depends on the view and the style, while the time range and the label come from
// the series alone.
TEST(CandleElement, RangesAndLabel) {
  TimeFixture f;
  const std::vector<CandleBar> series = {
      {-6000, 1, 1000, 0.5, 2},  // out of view
      {540, 10, 30, 5, 20},
      {600, 25, 40, -1, 18},  // non-positive low: no part in the range
  };
  // Only the candle at 540 counts. The one at 600 is left out whole for its low of -1, so its
  // valid high of 40 does not widen the range either.
  EXPECT_EQ(CandleElement(series, two_colors(), ChartStyle::Candle, 5).y_range(f.view),
            (ValueRange{5, 30}));
  // Body style ranges over open and close instead of low and high. The candle at 600 stays out
  // although its open and close are positive.
  EXPECT_EQ(CandleElement(series, two_colors(), ChartStyle::CandleBody, 5).y_range(f.view),
            (ValueRange{10, 20}));
  // The time range spans the whole series, including the candle left of the view.
  EXPECT_EQ(CandleElement(series, two_colors(), ChartStyle::Candle, 5).x_range(),
            (XRange<std::int64_t>{-6000, 600}));
  // A low of exactly 0 is excluded like a negative one, and with no other candle there is no range
  // at all.
  const std::vector<CandleBar> bad = {{600, 25, 40, 0, 18}};
  EXPECT_FALSE(CandleElement(bad, two_colors(), ChartStyle::Candle, 5).y_range(f.view));
  // The label compares the last close with its own open: 18 < 25 is falling, red.
  const auto labels = CandleElement(series, two_colors(), ChartStyle::Candle, 5).value_labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].value, 18);
  EXPECT_EQ(labels[0].color, kRed);
  // The label carries no text of its own, only the value.
  EXPECT_FALSE(labels[0].text);

  // An empty series answers every question with nothing and records no operation, not even the
  // empty strokes that a series with candles leaves.
  const CandleElement empty({}, two_colors(), ChartStyle::Candle, 5);
  EXPECT_TRUE(empty.is_empty());
  EXPECT_FALSE(empty.x_range());
  EXPECT_FALSE(empty.y_range(f.view));
  EXPECT_TRUE(empty.value_labels().empty());
  RecordingSurface s({200, 135});
  empty.draw(s, kRow, f.view);
  EXPECT_TRUE(s.ops.empty());
}

// This scheme picks the paint by the flag stored in each bar, not by its value.
BarColors rising_colors() { return {BarColors::Rising{{kGreen, kGreenFill}, {kRed, kRedFill}}}; }

// The bar at 660 would stand at x = 105, beyond the right edge at 100, and is not drawn. A bar is
// outlined like a candle body, from its value's row down to the baseline.
TEST(BarElement, WideBarsOutlinedAndFilledFromTheBaseline) {
  TimeFixture f;
  const std::vector<VolumeBar> series = {{540, 30, false}, {600, 50, true}, {660, 70, true}};
  RecordingSurface s({200, 135});
  BarElement<TimeAxis>(series, 0.0, std::nullopt, rising_colors(), 4).draw(s, kRow, f.view);
  // Width 4 is drawn 5 wide: h = 2. Baseline row 100.
  const auto rects = s.all<Rect>();
  ASSERT_EQ(rects.size(), 2u);
  // The value 30 is row 70. Inside the outline, rows 71 to 99 remain, which is 29, and 3 of the 5
  // columns.
  EXPECT_EQ(rects[0].top_left, (Point{84, 71}));
  EXPECT_EQ(rects[0].size, (Size{3, 29}));
  // Fills follow the series, so the falling bar at 540 comes first, while the strokes below follow
  // the order of the colours.
  EXPECT_EQ(rects[0].color, kRedFill);
  EXPECT_EQ(rects[1].color, kGreenFill);
  const auto strokes = s.all<Stroked>();
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[0].color, kGreen);
  EXPECT_EQ(strokes[0].lines,
            (std::vector<Line>{Line{
                {{93, 50.5f}, {97.5f, 50.5f}, {97.5f, 100.5f}, {93.5f, 100.5f}, {93.5f, 50}}}}));
  EXPECT_EQ(strokes[1].color, kRed);
}

// Each case draws one bar at t = 600. A fill needs at least one row between the outline's top and
// bottom: values 0 and 1 leave none and give no rectangle, while 50 does.
TEST(BarElement, CasesByTable) {
  struct Case {
    const char* name;
    double value;
    std::optional<double> lower;
    BarColors colors;
    std::uint8_t width;
    std::size_t rects;
    std::vector<Line> first, second;
  };
  // The paint follows the sign of the value before it is held at the bound: -20 is drawn on the
  // baseline as 0 is, yet in the negative paint. Zero counts as positive.
  const BarColors sign{BarColors::Sign{{kGreen, kGreenFill}, {kRed, kRedFill}}};
  // Without a stroke colour there is no outline, and no value label either.
  const BarColors fill_only{BarColors::Single{{std::nullopt, kGreenFill}}};
  const Case cases[] = {
      {"single line", 50, 0.0, sign, 1, 0, {seg({95.5f, 50}, {95.5f, 100})}, {}},
      {"zero on the baseline",
       0,
       0.0,
       sign,
       5,
       0,
       {Line{{{93, 100.5f}, {97.5f, 100.5f}, {97.5f, 100.5f}, {93.5f, 100.5f}, {93.5f, 100}}}},
       {}},
      {"negative held at the bound, negative paint",
       -20,
       0.0,
       sign,
       5,
       0,
       {},
       {Line{{{93, 100.5f}, {97.5f, 100.5f}, {97.5f, 100.5f}, {93.5f, 100.5f}, {93.5f, 100}}}}},
      {"one row from the baseline",
       1,
       0.0,
       sign,
       5,
       0,
       {Line{{{93, 99.5f}, {97.5f, 99.5f}, {97.5f, 100.5f}, {93.5f, 100.5f}, {93.5f, 99}}}},
       {}},
      {"no stroke: fills only", 50, 0.0, fill_only, 5, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeFixture f;
    // The flag is true in every case, so the negative case also shows that the sign scheme ignores
    // it.
    const std::vector<VolumeBar> series = {{600, c.value, true}};
    RecordingSurface s({200, 135});
    const BarElement<TimeAxis> bars(series, c.lower, std::nullopt, c.colors, c.width);
    bars.draw(s, kRow, f.view);
    EXPECT_EQ(s.all<Rect>().size(), c.rects);
    const auto strokes = s.all<Stroked>();
    // A single paint without a stroke records no stroke at all, so the comparisons by index below
    // must not be reached.
    if (std::holds_alternative<BarColors::Single>(c.colors.value)) {
      EXPECT_TRUE(strokes.empty());
      EXPECT_TRUE(bars.value_labels().empty());
      continue;
    }
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].lines, c.first);
    EXPECT_EQ(strokes[1].lines, c.second);
  }
}

// A given bound fixes its side of the range, and a missing one is taken from the visible values,
// here 30 and -4. NaN is skipped, and the 500 lies left of the view.
TEST(BarElement, RangesFollowTheBounds) {
  TimeFixture f;
  const std::vector<VolumeBar> series = {
      {-6000, 500, true}, {540, 30, true}, {600, std::nan(""), true}, {600, -4, true}};
  const auto range = [&](std::optional<double> lower, std::optional<double> upper) {
    return BarElement<TimeAxis>(series, lower, upper, rising_colors(), 5).y_range(f.view);
  };
  // With both bounds given the range is exactly these, even though -4 lies below the lower one.
  EXPECT_EQ(range(0.0, 100.0), (ValueRange{0, 100}));
  EXPECT_EQ(range(0.0, std::nullopt), (ValueRange{0, 30}));
  EXPECT_EQ(range(std::nullopt, 100.0), (ValueRange{-4, 100}));
  EXPECT_EQ(range(std::nullopt, std::nullopt), (ValueRange{-4, 30}));
  const std::vector<VolumeBar> old = {{-6000, 500, true}};
  // Bounds alone make no range: without a visible bar there is none, even when both are given.
  EXPECT_FALSE(BarElement<TimeAxis>(old, 0.0, 1.0, rising_colors(), 5).y_range(f.view));
  const auto labels =
      BarElement<TimeAxis>(series, 0.0, std::nullopt, rising_colors(), 5).value_labels();
  ASSERT_EQ(labels.size(), 1u);
  // The label shows the last value as it is, -4, not held at the lower bound of 0. Its colour
  // follows the bar's flag, which is true.
  EXPECT_EQ(labels[0].value, -4);
  EXPECT_EQ(labels[0].color, kGreen);
}

// Ticks 10 pixels apart, the newest (index 20) at x = 100: index 10 is at x = 0.
struct IndexFixture {
  // Unlike bars in time, a tick stands on the position itself and not in the middle of a slot, so
  // the newest is exactly on the right edge.
  IndexAxis axis{.shift = 0, .spacing = 10, .offset = 0};
  XView<IndexAxis> view{.axis = &axis, .first = {}, .last = {20, {}}, .left = 0, .right = 100};
};

// Index 5 lies at x = -50 and is neither drawn nor counted, so its 99 does not raise the range.
// Index 20 at x = 100 shows that the right edge belongs to the view.
TEST(BarElement, TickBarsByIndex) {
  IndexFixture f;
  const std::vector<TickBar> series = {{5, {}, 99, true}, {12, {}, 30, true}, {20, {}, 40, true}};
  RecordingSurface s({200, 135});
  const BarElement<IndexAxis> bars(series, 0.0, std::nullopt, {BarColors::Single{{kGrey, kGreen}}},
                                   1);
  bars.draw(s, kRow, f.view);
  const auto strokes = s.all<Stroked>();
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].lines,
            (std::vector<Line>{seg({20.5f, 70}, {20.5f, 100}), seg({100.5f, 60}, {100.5f, 100})}));
  EXPECT_EQ(bars.x_range(), (XRange<IndexX>{{5, {}}, {20, {}}}));
  EXPECT_EQ(bars.y_range(f.view), (ValueRange{0, 40}));
}

// The last point before the view starts the line, so that it enters from the left instead of
// beginning at the first visible tick. Its value of 200 would be row -100 and is held at the row's
// top.
TEST(LineElement, StepLineEntersFromTheRowEdge) {
  IndexFixture f;
  const std::vector<TickPoint> series = {{9, {}, 200}, {12, {}, 50}, {15, {}, 60}};
  RecordingSurface s({200, 135});
  LineElement(series, kRed, true).draw(s, kRow, f.view);
  const auto strokes = s.all<Stroked>();
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].color, kRed);
  // A step keeps the old value up to the next tick's column and then jumps: along row 0.5 to 20.5,
  // down to 50.5, along to 50.5, up to 40.5.
  EXPECT_EQ(strokes[0].lines,
            (std::vector<Line>{Line{
                {{-10, 0.5f}, {20.5f, 0.5f}, {20.5f, 50.5f}, {50.5f, 50.5f}, {50.5f, 40.5f}}}}));

  RecordingSurface poly({200, 135});
  LineElement(series, kRed, false).draw(poly, kRow, f.view);
  // The direct line joins the points without moving them to pixel centres, but holds the first at
  // the row's top as well.
  EXPECT_EQ(poly.all<Stroked>()[0].lines,
            (std::vector<Line>{Line{{{-10, 0}, {20, 50}, {50, 40}}}}));
}

// With no point before the view, the line begins at the first visible one, x = 20, and nothing is
// extended to the left edge.
TEST(LineElement, StartsAtTheFirstVisiblePointOrDrawsNothing) {
  IndexFixture f;
  const std::vector<TickPoint> visible = {{12, {}, 50}, {15, {}, 60}};
  RecordingSurface s({200, 135});
  LineElement(visible, kRed, false).draw(s, kRow, f.view);
  EXPECT_EQ(s.all<Stroked>()[0].lines, (std::vector<Line>{Line{{{20, 50}, {50, 40}}}}));

  const std::vector<TickPoint> old = {{2, {}, 50}, {3, {}, 60}};
  RecordingSurface none({200, 135});
  LineElement(old, kRed, true).draw(none, kRow, f.view);
  // Of the points left of the view only the last is kept, index 3 at x = -70. One point makes no
  // segment, so the recorded stroke shows nothing.
  EXPECT_EQ(none.all<Stroked>()[0].lines, (std::vector<Line>{Line{{{-70, 40.5f}}}}));
}

// A diamond of size 6 reaches 3 pixels from its centre and lists its left, top, right and bottom
// corners. Value 50.5 is y = 49.5, already a pixel centre, and x = 20 moves to 20.5. Index 5 is
// left of the view and gets none.
TEST(MarkerElement, DiamondsAtVisiblePoints) {
  IndexFixture f;
  const std::vector<TickPoint> series = {{5, {}, 10}, {12, {}, 50.5}, {15, {}, 60}};
  RecordingSurface s({200, 135});
  MarkerElement(series, kGrey, 6, false).draw(s, kRow, f.view);
  const auto fills = s.all<Filled>();
  ASSERT_EQ(fills.size(), 1u);
  ASSERT_EQ(fills[0].lines.size(), 2u);
  EXPECT_EQ(fills[0].lines[0],
            (Line{{{17.5f, 49.5f}, {20.5f, 46.5f}, {23.5f, 49.5f}, {20.5f, 52.5f}}, true}));
  RecordingSurface outlined({200, 135});
  // The last argument turns the diamonds from filled to outlined, so the same points give a stroke
  // and no fill.
  MarkerElement(series, kGrey, 6, true).draw(outlined, kRow, f.view);
  EXPECT_EQ(outlined.all<Stroked>().size(), 1u);
  EXPECT_TRUE(outlined.all<Filled>().empty());
}

// The range takes only visible points, and its minimum of 1 comes from the tick exactly on the
// right edge. The label is the last value of the series.
TEST(TickPointElement, SharedAnswers) {
  IndexFixture f;
  const std::vector<TickPoint> series = {{5, {}, 10}, {12, {}, 50}, {15, {}, 60}, {20, {}, 1}};
  const LineElement line(series, kRed, true);
  EXPECT_EQ(line.y_range(f.view), (ValueRange{1, 60}));
  EXPECT_EQ(line.x_range(), (XRange<IndexX>{{5, {}}, {20, {}}}));
  const auto labels = line.value_labels();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].value, 1);
  EXPECT_EQ(labels[0].color, kRed);
  const LineElement empty({}, kRed, true);
  EXPECT_TRUE(empty.is_empty());
  EXPECT_FALSE(empty.y_range(f.view));
  EXPECT_TRUE(empty.value_labels().empty());
}

// Ticks with the newest three right of the view: index 20 at x = 130, 15 at 80, 12 at 50, and 5
// at -20, left of it. Listed out of order, as no builder promises.
struct OutOfOrderTicks {
  IndexFixture f{.axis = {.shift = 0, .spacing = 10, .offset = -3}};
  // The hidden points hold the largest values, 7 and 9, so letting either into the range would
  // raise its maximum above 3.
  std::vector<TickPoint> points = {{12, {}, 3}, {20, {}, 7}, {15, {}, 1}, {5, {}, 9}};
  std::vector<TickBar> bars = {{12, {}, 3, true}, {20, {}, 7, true}, {15, {}, 1, true}};
};

// A series whose order is not known is scanned: every visible item counts wherever it stands, and
// a point right of the view does not end the scan.
TEST(Elements, SeriesNotKnownInOrderAreScanned) {
  OutOfOrderTicks t;
  EXPECT_EQ(LineElement(t.points, kRed, true).y_range(t.f.view), (ValueRange{1, 3}));

  RecordingSurface markers({200, 135});
  MarkerElement(t.points, kGrey, 6, false).draw(markers, kRow, t.f.view);
  const auto fills = markers.all<Filled>();
  ASSERT_EQ(fills.size(), 1u);
  ASSERT_EQ(fills[0].lines.size(), 2u);
  // The second corner is the top: value 3 is row 97, centred at 97.5 and 3 pixels higher at 94.5.
  // Value 1 gives 96.5 in the same way.
  EXPECT_EQ(fills[0].lines[0].points[1], (Point{50.5f, 94.5f}));
  EXPECT_EQ(fills[0].lines[1].points[1], (Point{80.5f, 96.5f}));

  // Bars not adjacent in the series, with one right of the view between them.
  RecordingSurface bars({200, 135});
  // The series is passed as a plain vector, which says nothing about its order and so leads to the
  // scan.
  const BarElement<IndexAxis> amounts(t.bars, 0.0, std::nullopt,
                                      {BarColors::Single{{kGrey, kGreen}}}, 1);
  amounts.draw(bars, kRow, t.f.view);
  const auto strokes = bars.all<Stroked>();
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].lines,
            (std::vector<Line>{seg({50.5f, 97}, {50.5f, 100}), seg({80.5f, 99}, {80.5f, 100})}));
  EXPECT_EQ(amounts.y_range(t.f.view), (ValueRange{0, 3}));

  // Candles in the order a reply may list them: 540 (x = 85), 0 (left of the view), 600 (x = 95).
  TimeFixture f;
  // The candle at 0 has a low of 1 and a high of 90, so counting it would widen the range on both
  // sides.
  const std::vector<CandleBar> candles = {
      {540, 20, 30, 10, 25}, {0, 1, 90, 1, 1}, {600, 25, 40, 15, 35}};
  EXPECT_EQ(CandleElement(candles, two_colors(), ChartStyle::Candle, 5).y_range(f.view),
            (ValueRange{10, 40}));
  const std::vector<VolumeBar> volumes = {{540, 30, true}, {0, 90, true}, {600, 50, true}};
  EXPECT_EQ(
      BarElement<TimeAxis>(volumes, std::nullopt, std::nullopt, rising_colors(), 5).y_range(f.view),
      (ValueRange{30, 50}));
}

// A series known to be in order is searched, and finds what the scan finds wherever the view
// stands.
TEST(Elements, SeriesKnownInOrderFindWhatTheScanFinds) {
  // The series is in index order, but its values jump about by remainder, so the smallest and
  // largest visible ones may lie anywhere in the view and not just at its ends.
  std::vector<TickPoint> points;
  std::vector<TickBar> bars;
  for (std::uint64_t i = 0; i < 40; ++i) {
    points.push_back({i, {}, static_cast<double>(i * 7 % 13)});
    bars.push_back({i, {}, static_cast<double>(i * 5 % 11), true});
  }
  // The offsets move the view across the whole series. At -45 even index 0 is at x = 160, right of
  // the view; at -30 it is at 10, with room to its left; at 5 the newest is at 50; from 25 on
  // every tick is left of it.
  for (const std::int32_t offset : {-45, -30, -3, 0, 5, 25, 50}) {
    SCOPED_TRACE(offset);
    const IndexAxis axis{.shift = 0, .spacing = 10, .offset = offset};
    const XView<IndexAxis> view{
        .axis = &axis, .first = {}, .last = {39, {}}, .left = 0, .right = 100};
    const auto drawn = [&](const ChartElement<IndexAxis>& element) {
      RecordingSurface s({200, 135});
      element.draw(s, kRow, view);
      return s.ops;
    };
    // Compares two elements over the same data. A failed ASSERT leaves only this lambda, so the
    // remaining pairs and offsets are still checked.
    const auto same = [&](const ChartElement<IndexAxis>& searched,
                          const ChartElement<IndexAxis>& scanned) {
      EXPECT_EQ(searched.y_range(view), scanned.y_range(view));
      const auto a = drawn(searched), b = drawn(scanned);
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i) {
        // The kinds must agree first, because std::get below throws if the second recording holds
        // another kind of operation.
        ASSERT_EQ(a[i].index(), b[i].index());
        if (const auto* stroked = std::get_if<Stroked>(&a[i])) {
          EXPECT_EQ(stroked->lines, std::get<Stroked>(b[i]).lines);
        }
        if (const auto* filled = std::get_if<Filled>(&a[i])) {
          EXPECT_EQ(filled->lines, std::get<Filled>(b[i]).lines);
        }
      }
    };
    // The flag beside the series states that it is in order and allows the search. It is a promise
    // by the caller, which holds here because the loop above adds the indices in rising order.
    same(LineElement({points, true}, kRed, true), LineElement(points, kRed, true));
    same(MarkerElement({points, true}, kGrey, 6, false), MarkerElement(points, kGrey, 6, false));
    const BarColors colors{BarColors::Single{{kGrey, kGreen}}};
    same(BarElement<IndexAxis>({bars, true}, 0.0, std::nullopt, colors, 1),
         BarElement<IndexAxis>(bars, 0.0, std::nullopt, colors, 1));
  }
}

}  // namespace
}  // namespace chart
