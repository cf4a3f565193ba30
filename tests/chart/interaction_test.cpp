// Hover, drag, wheel and keys: the messages a chart sends and the state it keeps.
#include <gtest/gtest.h>

#include "tests/chart/fakes.hpp"

namespace chart {
namespace {

using testing::PaneCells;

// The origin is not (0, 0), so mixing up window and chart coordinates fails a test: the cursor
// (300, 100) is (200, 50) inside the chart. The right edge is at 700 and the bottom edge at 485.
const ui::Rectangle kBounds{100, 50, 600, 435};

ui::Event moved(float x, float y) { return ui::mouse::Event{ui::mouse::CursorMoved{{x, y}}}; }
ui::Event pressed(ui::MouseButton b = ui::MouseButton::Left) {
  return ui::mouse::Event{ui::mouse::ButtonPressed{b}};
}
ui::Event released() { return ui::mouse::Event{ui::mouse::ButtonReleased{ui::MouseButton::Left}}; }
ui::Event wheel(float dy) {
  return ui::mouse::Event{ui::mouse::WheelScrolled{{ui::mouse::ScrollDelta::Unit::Lines, 0, dy}}};
}
ui::Event key(ui::KeyCode code, ui::Modifiers m = {}) {
  return ui::keyboard::Event{ui::keyboard::KeyPressed{code, m}};
}
ui::Event modifiers(ui::Modifiers m) {
  return ui::keyboard::Event{ui::keyboard::ModifiersChanged{m}};
}
constexpr ui::Modifiers kControl{.control = true};

// Keeps only the second half of update's result, the optional message. The cursor is passed beside
// the event because update takes both; tests with moved() must give the same point twice.
template <class C>
auto send(C& chart, const ui::Event& e, ui::Point cursor) {
  return chart.update(e, kBounds, cursor).second;
}

// Fills the axes cache so that a test sees whether the chart cleared it.
void fill(ChartState& state) {
  // Drawing with an empty callback is enough to make a layer count as filled. Both layers are
  // filled so that a test can show one was cleared and the other kept.
  state.axes.draw({1, 1}, [](ui::canvas::Frame&) {});
  state.elements.draw({1, 1}, [](ui::canvas::Frame&) {});
}

// Each result is fed into the next step, so a rounding slip would carry on through the list. The
// values fit a factor of 1.05 rounded to the nearest 0.05: inwards 8.8 * 1.05 = 9.24 gives 9.25,
// outwards 7.6 / 1.05 = 7.238 gives 7.25.
TEST(Zoom, SinglePrecisionStepsOnMultiplesOfAFifth) {
  std::vector<float> in, out;
  for (float z = 8; in.size() < 6;) in.push_back(z = zoom_in(z));
  for (float z = 8; out.size() < 6;) out.push_back(z = zoom_out(z));
  EXPECT_EQ(in, (std::vector<float>{8.4f, 8.8f, 9.25f, 9.7f, 10.2f, 10.7f}));
  EXPECT_EQ(out, (std::vector<float>{7.6f, 7.25f, 6.9f, 6.55f, 6.25f, 5.95f}));
  // The ends of the range are 49 and 1, and a step that would pass one stops on it. NaN comes back
  // as 1, while a value already below 1 is left as it is by zoom_out.
  EXPECT_EQ(zoom_in(49), 49);
  EXPECT_EQ(zoom_in(48.9f), 49);
  EXPECT_EQ(zoom_out(1), 1);
  EXPECT_EQ(zoom_out(1.02f), 1);
  EXPECT_EQ(zoom_in(std::nanf("")), 1);
  EXPECT_EQ(zoom_out(0.5f), 0.5f);
}

TEST(Hover, MovesClearOnlyTheAxesLayerAndOnlyOnChange) {
  PaneCells cells;
  auto chart = cells.time_chart();
  struct Step {
    ui::Point cursor;
    std::optional<ui::Point> hover;
    bool cleared;
  };
  const Step steps[] = {
      {{300, 100}, ui::Point{200, 50}, true},
      {{300, 100}, ui::Point{200, 50}, false},  // same point
      {{301, 100}, ui::Point{201, 50}, true},
      {{700, 485}, ui::Point{600, 435}, true},  // the far edges are inside
      {{701, 100}, std::nullopt, true},         // out
      {{900, 100}, std::nullopt, false},
      {{-1, 100}, std::nullopt, false},  // unavailable
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << s.cursor.x << "," << s.cursor.y);
    // Refilled before each step, so an empty axes layer can only come from the move that follows.
    fill(cells.state);
    EXPECT_FALSE(send(chart, moved(s.cursor.x, s.cursor.y), s.cursor));
    EXPECT_EQ(cells.state.hover, s.hover);
    EXPECT_EQ(cells.state.axes.empty(), s.cleared);
    EXPECT_FALSE(cells.state.elements.empty());
  }
  // Leaving the window keeps the last point.
  fill(cells.state);
  chart.update(ui::mouse::Event{ui::mouse::CursorLeft{}}, kBounds, {-1, -1});
  EXPECT_FALSE(cells.state.axes.empty());
}

TEST(Drag, OffsetsFollowTheCursorInBars) {
  PaneCells cells;
  auto chart = cells.time_chart();
  chart.zoom = 10;
  chart.offset = 3;
  chart.item_count = 100;
  EXPECT_FALSE(send(chart, pressed(), {300, 100}));  // x 200 in the chart
  EXPECT_EQ(chart.mouse_interaction(kBounds, {}), ui::MouseInteraction::Grabbing);
  // The cursor went 50 pixels right at 10 pixels a bar, which is 5 bars, so the offset falls from
  // 3 to -2.
  EXPECT_EQ(send(chart, moved(350, 100), {350, 100}), (ChartMessage{ChartMessage::Offset{-2}}));
  chart.offset = -2;  // the pane applied it
  // Offsets are counted from where the drag began, not from the last move: back at the starting x
  // the answer is 3 again, although the chart's offset is now -2.
  EXPECT_EQ(send(chart, moved(300, 100), {300, 100}), (ChartMessage{ChartMessage::Offset{3}}));
  chart.offset = 3;
  // Left of the start: above 3, clamped to 3, which is the offset already.
  EXPECT_FALSE(send(chart, moved(100, 100), {100, 100}));
  // Far right and outside: clamped to 3 - item_count.
  EXPECT_EQ(send(chart, moved(5000, 100), {5000, 100}), (ChartMessage{ChartMessage::Offset{-97}}));
  // A release ends the drag even with the cursor outside the bounds. The starting x stays in the
  // cells; only dragging tells whether a drag is on.
  EXPECT_FALSE(send(chart, released(), {-1, -1}));
  EXPECT_EQ(cells.drag.dragging, 0u);
  EXPECT_EQ(cells.drag.start_x, 200);
  EXPECT_EQ(chart.mouse_interaction(kBounds, {}), ui::MouseInteraction::Idle);
  EXPECT_FALSE(send(chart, moved(600, 100), {600, 100}));
}

TEST(Drag, OnlyTheLeftButtonInsideStartsIt) {
  PaneCells cells;
  auto chart = cells.index_chart();
  send(chart, pressed(ui::MouseButton::Right), {300, 100});
  EXPECT_EQ(cells.drag.dragging, 0u);
  // x 50 is left of the chart, which begins at 100, so even the left button starts nothing here.
  send(chart, pressed(), {50, 100});
  EXPECT_EQ(cells.drag.dragging, 0u);
  // Tick charts divide by spacing_level + 1; item_count 0 bounds both ends at 3.
  chart.spacing_level = 1;
  // The drag starts from offset 0. Moving 10 pixels left at 2 pixels a tick asks for 5, and the
  // upper bound cuts that to 3.
  chart.offset = 0;
  send(chart, pressed(), {300, 100});
  EXPECT_EQ(send(chart, moved(290, 100), {290, 100}),
            (TickChartMessage{TickChartMessage::Offset{3}}));
  // With 50 items the lower bound drops to 3 - 50 = -47, so 10 pixels right, or 5 ticks, gives -5
  // without clamping.
  chart.item_count = 50;
  EXPECT_EQ(send(chart, moved(310, 100), {310, 100}),
            (TickChartMessage{TickChartMessage::Offset{-5}}));
}

TEST(Wheel, ZoomsInsideWithoutControlOrDrag) {
  PaneCells cells;
  auto chart = cells.time_chart();
  chart.zoom = 8;
  EXPECT_EQ(send(chart, wheel(1), {300, 100}), (ChartMessage{ChartMessage::Zoom{8.4f}}));
  // Only the sign of the scroll counts: half a line zooms out by the same full step as a whole
  // one, and zero sends nothing.
  EXPECT_EQ(send(chart, wheel(-0.5f), {300, 100}), (ChartMessage{ChartMessage::Zoom{7.6f}}));
  EXPECT_FALSE(send(chart, wheel(0), {300, 100}));
  EXPECT_FALSE(send(chart, wheel(1), {10, 100}));
  chart.zoom = 49;
  // At the limit a candle chart still sends its zoom, unchanged. Tick charts stay silent in the
  // same case.
  EXPECT_EQ(send(chart, wheel(1), {300, 100}), (ChartMessage{ChartMessage::Zoom{49}}));
  // A wheel event carries no modifiers, so the chart has to remember them from the last
  // ModifiersChanged event. Control and logo each block zooming.
  send(chart, modifiers(kControl), {300, 100});
  EXPECT_EQ(cells.modifiers, kControl);
  EXPECT_FALSE(send(chart, wheel(1), {300, 100}));
  send(chart, modifiers({.logo = true}), {300, 100});
  EXPECT_FALSE(send(chart, wheel(1), {300, 100}));
  // The modifiers are reset first so that the drag alone can be what stops the last wheel event.
  send(chart, modifiers({}), {300, 100});
  send(chart, pressed(), {300, 100});
  EXPECT_FALSE(send(chart, wheel(1), {300, 100}));
}

// Levels run from 0 to 9. A step past either end leaves the level as it was, and then the wheel
// sends no message.
TEST(Wheel, TickChartsSendOnlyChangedLevels) {
  PaneCells cells;
  auto chart = cells.index_chart();
  chart.spacing_level = 9;
  EXPECT_FALSE(send(chart, wheel(1), {300, 100}));
  EXPECT_EQ(send(chart, wheel(-1), {300, 100}), (TickChartMessage{TickChartMessage::Spacing{8}}));
  chart.spacing_level = 0;
  EXPECT_FALSE(send(chart, wheel(-1), {300, 100}));
}

TEST(Keys, CandleChartKeys) {
  PaneCells cells;
  auto chart = cells.time_chart();
  chart.zoom = 8;
  EXPECT_FALSE(send(chart, key(ui::KeyCode::Equals), {}));  // not focused
  chart.focused = true;
  EXPECT_EQ(send(chart, key(ui::KeyCode::Equals), {}), (ChartMessage{ChartMessage::Zoom{8.4f}}));
  EXPECT_EQ(send(chart, key(ui::KeyCode::NumpadAdd), {}), (ChartMessage{ChartMessage::Zoom{8.4f}}));
  EXPECT_EQ(send(chart, key(ui::KeyCode::Minus), {}), (ChartMessage{ChartMessage::Zoom{7.6f}}));
  EXPECT_EQ(send(chart, key(ui::KeyCode::NumpadSubtract), {}),
            (ChartMessage{ChartMessage::Zoom{7.6f}}));
  // The modifiers come from the key event itself: the pane's stored ones are never set in this
  // test. Control turns the zoom keys off and the arrow keys on.
  EXPECT_FALSE(send(chart, key(ui::KeyCode::Equals, kControl), {}));
  EXPECT_EQ(send(chart, key(ui::KeyCode::Up, kControl), {}),
            (ChartMessage{ChartMessage::CtrlUp{}}));
  EXPECT_EQ(send(chart, key(ui::KeyCode::Down, kControl), {}),
            (ChartMessage{ChartMessage::CtrlDown{}}));
  EXPECT_FALSE(send(chart, key(ui::KeyCode::Up), {}));
  chart.zoom = 1;
  // As with the wheel, a step at the limit still sends the unchanged zoom.
  EXPECT_EQ(send(chart, key(ui::KeyCode::Minus), {}), (ChartMessage{ChartMessage::Zoom{1}}));
}

// Unlike the wheel, the keys send a level even when it has not changed, as 9 stays 9 below.
// Control does not block them as it does on candle charts, and Control with Up has no meaning
// here.
TEST(Keys, TickChartKeysIgnoreModifiersAndAlwaysSend) {
  PaneCells cells;
  auto chart = cells.index_chart();
  chart.focused = true;
  chart.spacing_level = 4;
  EXPECT_EQ(send(chart, key(ui::KeyCode::Equals, kControl), {}),
            (TickChartMessage{TickChartMessage::Spacing{5}}));
  EXPECT_EQ(send(chart, key(ui::KeyCode::NumpadSubtract), {}),
            (TickChartMessage{TickChartMessage::Spacing{3}}));
  chart.spacing_level = 9;
  EXPECT_EQ(send(chart, key(ui::KeyCode::NumpadAdd), {}),
            (TickChartMessage{TickChartMessage::Spacing{9}}));
  EXPECT_FALSE(send(chart, key(ui::KeyCode::Up, kControl), {}));
}

}  // namespace
}  // namespace chart
