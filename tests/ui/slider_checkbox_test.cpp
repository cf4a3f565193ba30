/*
 * Checks the number a slider makes of a cursor position, then runs a slider and a checkbox through
 * the harness. The widgets only report a message: each test writes the new value into its own
 * variable and rebuilds, since the view reads that variable when it runs.
 */
#include <gtest/gtest.h>

#include "tests/ui/fonts.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/checkbox.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/slider.hpp"

namespace ui {
namespace {

TEST(Slider, ValuesSnapToStepsInsideTheRange) {
  struct Case {
    const char* name;
    float width, x, start, end, step, value;
  };
  // A width of 290 over 1 to 30 gives 10 pixels a step: x 10 is 2, and x 145 is 15.5, which snaps
  // up to 16. The fractional row has 0.33 / 0.05 = 6.6 steps, so 7 steps, 0.35.
  const Case cases[] = {
      {"left edge", 290, 0, 1, 30, 1, 1},
      {"right edge", 290, 290, 1, 30, 1, 30},
      {"snaps to the nearest step", 290, 10, 1, 30, 1, 2},
      {"middle", 290, 145, 1, 30, 1, 16},
      {"left of the track", 290, -50, 1, 30, 1, 1},
      {"right of the track", 290, 900, 1, 30, 1, 30},
      {"fractional step", 100, 33, 0, 1, 0.05F, 0.35F},
      {"no step: the end", 100, 100, 0, 9, 0, 9},
      {"no step: in between", 100, 50, 0, 9, 0, 4.5F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(detail::slider::value_at({0, 0, c.width, 22}, c.x, c.start, c.end, c.step), c.value,
                1e-5);
  }
  // A track without width and a cursor that is not a number both give the start of the range.
  EXPECT_EQ(detail::slider::value_at({0, 0, 0, 22}, 10, 1, 30, 1), 1.0F);
  EXPECT_EQ(detail::slider::value_at({0, 0, 100, 22}, std::nanf(""), 1, 30, 1), 1.0F);
}

TEST(Slider, ReportsOnPressAndWhileDraggingOnly) {
  auto engine = test_fonts::make_engine();
  SliderState state;
  float value = 1;
  test::Harness<float> harness(*engine, {290, 22}, [&] {
    return Element<float>(Slider<float>(state, 1, 30, value, [](float v) { return v; }).step(1));
  });
  EXPECT_EQ(harness.press({10, 11}), std::vector<float>{2});
  EXPECT_TRUE(state.is_dragging);
  value = 2;
  harness.rebuild();
  EXPECT_EQ(harness.move_cursor({20, 40}), std::vector<float>{3});  // dragging continues off it
  value = 3;
  harness.rebuild();
  // x 21 is 3.1, which snaps to the 3 the slider already shows, so there is no message.
  EXPECT_TRUE(harness.move_cursor({21, 11}).empty());  // still 3
  EXPECT_TRUE(harness.send(mouse::Event{mouse::ButtonReleased{MouseButton::Left}}).empty());
  EXPECT_FALSE(state.is_dragging);
  EXPECT_TRUE(harness.move_cursor({200, 11}).empty());
  EXPECT_EQ(harness.interaction(), MouseInteraction::Grab);
}

struct Toggled {
  bool checked;
  friend bool operator==(Toggled, Toggled) = default;
};

TEST(Checkbox, TogglesFromBoxOrLabel) {
  auto engine = test_fonts::make_engine();
  bool checked = false;
  test::Harness<Toggled> harness(*engine, {300, 100}, [&] {
    return Element<Toggled>(column<Toggled>(
        {Checkbox<Toggled>(checked, "Use UTC time", [](bool b) { return Toggled{b}; })
             .size(16)
             .spacing(5)}));
  });
  const auto box = harness.tree().children[0];
  EXPECT_EQ(box.kind, "checkbox");
  EXPECT_EQ(box.bounds.x, 0.0F);
  const auto label = harness.find_text("Use UTC time");
  ASSERT_TRUE(label.has_value());
  // The box is 16 wide and the spacing 5, so the label starts at 21.
  EXPECT_EQ(label->bounds.x, 21.0F);
  EXPECT_EQ(harness.click({8, box.bounds.center().y}), std::vector<Toggled>{{true}});
  checked = true;
  harness.rebuild();
  EXPECT_EQ(harness.click(label->bounds.center()), std::vector<Toggled>{{false}});
  // The checkbox is only as wide as its box and label, so the rest of the row does not toggle it.
  EXPECT_TRUE(harness.click({box.bounds.right() + 5, 5}).empty());
}

}  // namespace
}  // namespace ui
