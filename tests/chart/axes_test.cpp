// The axes layer: separators, value axis lines, ticks, tags, the time band and the crosshair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "chart/scale/calendar.hpp"
#include "tests/chart/fakes.hpp"
#include "tests/chart/recording_surface.hpp"
#include "tests/chart/test_values.hpp"

namespace chart {
namespace {

using testing::fake;
using testing::Line;
using testing::PaneCells;
using testing::portion_row;
using testing::RecordingSurface;
using testing::Rect;
using testing::seg;
using testing::Stroked;

const Color kBackground{0, 0, 0, 1};
const Color kLines{0.25f, 0.25f, 0.25f, 1};
const Color kText{1, 1, 1, 1};
const ui::Font kTimeFont{"DM Sans Regular"};

// A candle chart of 600 x 435: a price row 0 to 320 over (100, 200) and a volume row to 400.
struct Fixture {
  PaneCells cells;
  Chart<TimeAxis> chart = cells.time_chart(
      {.interval = 86400, .shift = 0, .body_width = 3, .gap = 1, .offset = 0, .time_offset = 0});
  testing::FakeElement<TimeAxis>* price = nullptr;

  Fixture() {
    chart.background = kBackground;
    chart.line_color = kLines;
    chart.text_color = kText;
    chart.time_font = kTimeFont;
    const std::int64_t last = scale::time::join({2021, 3, 15}, 0);
    chart.rows.push_back(portion_row<TimeAxis>(4, 20));
    auto element =
        fake<TimeAxis>(XRange<std::int64_t>{last - 400 * 86400, last}, ValueRange{100, 200});
    price = element.get();
    chart.rows[0].elements.push_back(std::move(element));
    chart.rows.push_back(portion_row<TimeAxis>(1, 1));
  }

  // Texts are measured where a width per character is given.
  RecordingSurface draw(Size size = {600, 435}, std::optional<float> char_width = std::nullopt) {
    RecordingSurface surface(size, char_width);
    chart.draw_axes(surface, *chart.layout(size));
    return surface;
  }
};

std::vector<Line> axis_path(const RecordingSurface& s) {
  return std::get<Stroked>(s.ops.back()).lines;
}

bool has(const std::vector<Line>& lines, const Line& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const ui::canvas::Text* text_of(const RecordingSurface& s, const std::string& content) {
  for (const auto& op : s.ops)
    if (const auto* t = std::get_if<ui::canvas::Text>(&op); t && t->content == content) return t;
  return nullptr;
}

TEST(Axes, SeparatorsAxisLinesAndTicks) {
  Fixture f;
  const RecordingSurface s = f.draw();
  const auto strokes = s.all<Stroked>();
  ASSERT_GE(strokes.size(), 3u);
  EXPECT_EQ(strokes[0].lines, (std::vector<Line>{seg({0, 320.5f}, {600, 320.5f})}));
  EXPECT_EQ(strokes[1].lines, (std::vector<Line>{seg({0, 400.5f}, {600, 400.5f})}));
  const auto axis = axis_path(s);
  EXPECT_TRUE(has(axis, seg({500.5f, 320}, {500.5f, 0})));
  EXPECT_TRUE(has(axis, seg({500.5f, 400}, {500.5f, 320})));
  EXPECT_TRUE(has(axis, seg({500, 300.5f}, {506, 300.5f})));  // the tick of 100
  const auto* tick = text_of(s, "100.000");
  ASSERT_TRUE(tick);
  EXPECT_EQ(tick->position, (Point{512, 300.5f}));
  EXPECT_EQ(tick->size, 14);
  EXPECT_EQ(tick->horizontal_alignment, ui::HorizontalAlignment::Left);
  EXPECT_EQ(tick->vertical_alignment, ui::VerticalAlignment::Center);
  EXPECT_FALSE(text_of(s, "80.000"));   // below the row
  EXPECT_FALSE(text_of(s, "220.000"));  // above it
  EXPECT_EQ(s.all<Rect>().size(), 0u);
}

TEST(Axes, TagsBoxedInTheirMixedColourAndCollisionsDropped) {
  Fixture f;
  f.price->labels = {
      {150, std::nullopt, kRed}, {155, std::nullopt, kRed}, {206, std::nullopt, kRed}};
  const RecordingSurface s = f.draw();
  const auto rects = s.all<Rect>();
  ASSERT_EQ(rects.size(), 2u);  // 155 lies 14 px from 150: not drawn at all
  const Color box{0.3f, 0, 0, 1};
  EXPECT_EQ(rects[0].top_left, (Point{506, 152}));
  EXPECT_EQ(rects[0].size, (Size{90, 16}));
  EXPECT_NEAR(rects[0].color.r, box.r, 1e-6);
  EXPECT_EQ(rects[0].color.a, 1);
  EXPECT_TRUE(text_of(s, "150.000"));
  EXPECT_FALSE(text_of(s, "155.000"));
  // 206 maps 3.2 px below the top: its box and text stay 8 px inside the row.
  EXPECT_EQ(rects[1].top_left, (Point{506, 0}));
  EXPECT_EQ(text_of(s, "206.000")->position, (Point{512, 8}));
  // The tag's own tick, and no tick mark in the line colour on its row.
  const auto strokes = s.all<Stroked>();
  EXPECT_TRUE(std::any_of(strokes.begin(), strokes.end(), [&](const Stroked& st) {
    return st.lines == std::vector<Line>{seg({500, 160.5f}, {506, 160.5f})} &&
           st.color == rects[0].color;
  }));
  // The tick of 200 (20 px down) is 17.2 px from the tag: its text stays; 140 is far.
  EXPECT_TRUE(text_of(s, "200.000"));
}

TEST(Axes, CrosshairAndHoverTag) {
  struct Case {
    ui::Point hover;
    bool vertical;
    bool tag;
  };
  const Case cases[] = {
      {{200, 100}, true, true},
      {{550, 100}, false, true},  // over the value margin
      {{200, 420}, true, false},  // in the time band
      {{200, 320}, true, false},  // on a row boundary
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hover.x << "," << c.hover.y);
    Fixture f;
    f.cells.state.hover = c.hover;
    const RecordingSurface s = f.draw();
    const auto strokes = s.all<Stroked>();
    const auto& cross = strokes[strokes.size() - 2].lines;
    const float xc = std::floor(c.hover.x) + 0.5f, yc = std::floor(c.hover.y) + 0.5f;
    EXPECT_EQ(has(cross, seg({xc, 0}, {xc, 435})), c.vertical);
    EXPECT_TRUE(has(cross, seg({0, yc}, {510, yc})));
    EXPECT_EQ(s.all<Rect>().size(), c.tag ? 1u : 0u);
  }
  Fixture f;
  f.cells.state.hover = ui::Point{200, 100};
  EXPECT_TRUE(text_of(f.draw(), "171.429"));  // 100 + (100 - 300) / -2.8
}

TEST(Axes, TimeBandLinesAndLabels) {
  Fixture f;
  const RecordingSurface s = f.draw();
  // Daily bars 4 px apart show months: boundary lines across the band, labels in DM Sans.
  const auto axis = axis_path(s);
  const bool boundary = std::any_of(axis.begin(), axis.end(), [](const Line& l) {
    return l.points.size() == 2 && l.points[0].y == 400 && l.points[1].y == 419;
  });
  const bool major = std::any_of(axis.begin(), axis.end(), [](const Line& l) {
    return l.points.size() == 2 && l.points[0].y == 419 && l.points[1].y == 435;
  });
  EXPECT_TRUE(boundary);
  EXPECT_TRUE(major);
  const auto* month = text_of(s, "Mar");
  ASSERT_TRUE(month);
  EXPECT_EQ(month->position.y, 404);
  EXPECT_EQ(month->font, kTimeFont);
  EXPECT_EQ(month->horizontal_alignment, ui::HorizontalAlignment::Center);
  EXPECT_EQ(month->vertical_alignment, ui::VerticalAlignment::Top);
  const auto* year = text_of(s, "2021");
  ASSERT_TRUE(year);
  EXPECT_EQ(year->position.y, 420);
}

TEST(Axes, LogRowTagDecimals) {
  Fixture f;
  f.chart.rows[0].logarithmic = true;
  f.price->y = ValueRange{0.001, 20000};
  f.price->labels = {{1.5, std::nullopt, kRed},
                     {250.5, std::nullopt, kRed},
                     {0.00123, std::nullopt, kRed},
                     {10000, std::nullopt, kRed}};
  const RecordingSurface s = f.draw();
  for (const char* text : {"1.5000", "250.50", "0.0012300", "10000"})
    EXPECT_TRUE(text_of(s, text)) << text;
}

// A flat row (one value throughout, as a constant spread gives) has no run of ticks to take its
// decimals from: its tag and the hovered value read as the value itself, never cut to a whole
// number, and in at least the decimals the row's values were counted in.
TEST(Axes, AFlatRowWritesItsValueWithTheDecimalsItNeeds) {
  struct Case {
    double value;
    std::uint8_t flat_decimals;
    const char* text;
  };
  const Case cases[] = {
      {8.2, 0, "8.2"},
      {0.00000002, 0, "0.00000002"},
      {8.2, 2, "8.20"},
      {0.00000002, 8, "0.00000002"},
      {41029.9 - 41021.7, 0, "8.2"},  // a hair off 8.2: ten decimals at most
      {41021.7, 0, "41021.7"},
      {5, 0, "5"},
      {5, 1, "5.0"},
      {-0.25, 0, "-0.25"},
      {1.0 / 3, 0, "0.3333333333"},
      {1e-12, 0, "0"},
  };
  for (const Case& c : cases) {
    // The tag, then the hovered value: anywhere over a flat row it is the row's one value, drawn
    // where the tag would be, which it hides.
    for (const std::optional<ui::Point> hover :
         {std::optional<ui::Point>{}, {ui::Point{200, 100}}}) {
      SCOPED_TRACE(::testing::Message() << c.value << " counted in " << int(c.flat_decimals)
                                        << (hover ? ", hovered" : ""));
      Fixture f;
      f.chart.rows[0].flat_decimals = c.flat_decimals;
      f.price->y = ValueRange{c.value, c.value};
      f.price->labels = {{c.value, std::nullopt, kRed}};
      f.cells.state.hover = hover;
      const RecordingSurface s = f.draw();
      std::vector<std::string> texts;
      for (const auto& text : s.all<ui::canvas::Text>())
        if (text.position.y < 320) texts.push_back(text.content);  // the flat row's
      EXPECT_EQ(texts, std::vector<std::string>{c.text});
    }
  }
}

// A tag is drawn with its whole text or not at all: where its text would reach past the canvas,
// neither its box, nor its tick, nor its text is drawn, and the tick label it would have hidden
// shows. A value too wide for the axis is written short where it has a short form. Texts are 8
// px per character.
TEST(Axes, ATagShowsItsWholeTextOrNothing) {
  struct Case {
    const char* name;
    Size size;
    std::optional<std::string> text;
    double value;
    const char* shown;  // none: no tag at all
    std::size_t row = 0;
  };
  const Case cases[] = {
      {"fits", {600, 435}, std::nullopt, 160, "160.000"},
      {"fits in a narrow chart", {100, 435}, std::nullopt, 160, "160.000"},  // 12 + 56 <= 100
      {"a narrower chart cuts it", {60, 435}, std::nullopt, 160, nullptr},
      {"its own text, too long", {600, 435}, "a label far too long", 160, nullptr},
      {"a large value written short", {600, 435}, std::nullopt, 160.123456789e9, "160.12B"},
      // The volume row 15 px high (60 to 75): its text would fit, its 16-px box would not.
      {"a row lower than the box", {600, 110}, std::nullopt, 10, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    if (c.value > 1000) f.price->y = ValueRange{100e9, 200e9};
    if (c.row == 0) {
      f.price->labels = {{c.value, c.text, kRed}};
    } else {
      auto volume = fake<TimeAxis>(f.price->x, ValueRange{0, 20});
      volume->labels = {{c.value, c.text, kRed}};
      f.chart.rows[1].elements.push_back(std::move(volume));
    }
    const float u = std::floor(f.chart.layout(c.size)->scales[c.row].y_f32(c.value)) + 0.5f;
    const RecordingSurface s = f.draw(c.size, 8);
    const auto rects = s.all<Rect>();
    const auto strokes = s.all<Stroked>();
    const bool tag_tick = std::any_of(strokes.begin(), strokes.end(), [&](const Stroked& st) {
      return !(st.color == kLines) && st.lines.size() == 1 && st.lines[0].points[0].y == u;
    });
    if (!c.shown) {
      EXPECT_TRUE(rects.empty());
      EXPECT_FALSE(tag_tick);
      EXPECT_FALSE(text_of(s, c.text ? *c.text : scale::floating::fixed(c.value, 3)));
      if (c.text) {
        EXPECT_TRUE(text_of(s, "160.000"));  // the tick the tag would have hidden
      }
      continue;
    }
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(tag_tick);
    const auto* text = text_of(s, c.shown);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->position.y, u);
  }
}

// Ticks whose digits are too wide for the value axis are all written short, in one unit and
// with the decimals that tell them apart; those that fit stay as they are.
TEST(Axes, TicksTooWideForTheAxisAreWrittenShort) {
  struct Case {
    double low, high;
    std::vector<std::string> ticks;  // the row's tick texts, bottom up
  };
  const Case cases[] = {
      {100, 200, {"100.000", "120.000", "140.000", "160.000", "180.000", "200.000"}},
      {0, 17.4e12, {"0", "2T", "4T", "6T", "8T", "10T", "12T", "14T", "16T", "18T"}},
      {1.0e10,
       1.25e10,
       {"10000000000", "10500000000", "11000000000", "11500000000", "12000000000",
        "12500000000"}},  // 88 px: they fit
      {1.0e11, 1.25e11, {"100B", "105B", "110B", "115B", "120B", "125B"}},
      {1.0e12, 1.025e12, {"1.000T", "1.005T", "1.010T", "1.015T", "1.020T", "1.025T"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.low << ".." << c.high);
    Fixture f;
    f.price->y = ValueRange{c.low, c.high};
    std::vector<std::pair<float, std::string>> texts;
    for (const auto& text : f.draw({600, 435}, 8).all<ui::canvas::Text>())
      if (text.position.y < 320 && text.position.x == 512)
        texts.emplace_back(-text.position.y, text.content);
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> contents;
    for (const auto& [y, content] : texts) contents.push_back(content);
    EXPECT_EQ(contents, c.ticks);
  }
}

TEST(Axes, TickChartsKeepAnEmptyTimeBandAndBorders) {
  PaneCells cells;
  auto chart = cells.index_chart({.shift = 0, .spacing = 2, .offset = 0});
  chart.border = true;
  chart.rows.push_back(portion_row<IndexAxis>(1, 50));
  chart.rows[0].elements.push_back(
      fake<IndexAxis>(XRange<IndexX>{{1, {}}, {9, {}}}, ValueRange{1, 2}));
  RecordingSurface s({600, 435});
  chart.draw_axes(s, *chart.layout({600, 435}));
  EXPECT_EQ(s.all<Stroked>()[0].lines, (std::vector<Line>{seg({0, 400.5f}, {600, 400.5f})}));
  for (const auto& text : s.all<ui::canvas::Text>()) EXPECT_EQ(text.position.x, 512);
  EXPECT_TRUE(has(axis_path(s),
                  (Line{{{0.5f, 0.5f}, {599.5f, 0.5f}, {599.5f, 434.5f}, {0.5f, 434.5f}}, true})));
}

}  // namespace
}  // namespace chart
