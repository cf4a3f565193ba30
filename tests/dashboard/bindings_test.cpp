// The screen's three input filters: the pane grid's Ctrl shortcuts, the window-wide keys and
// Ctrl with the mouse wheel.
#include <gtest/gtest.h>

#include "src/screen/dashboard/screen.hpp"

namespace dashboard {
namespace {

using M = DashboardMessage;
using ui::KeyCode;
using ui::Modifiers;

constexpr Modifiers kCtrl{.control = true};
constexpr Modifiers kCtrlShift{.shift = true, .control = true};
constexpr Modifiers kCtrlAlt{.control = true, .alt = true};
constexpr Modifiers kCtrlShiftAlt{.shift = true, .control = true, .alt = true};
constexpr Modifiers kNone{};

// The variant index of a message, or -1 for none; equal payloads are checked where they matter.
int kind(const std::optional<M>& m) { return m ? static_cast<int>(m->value.index()) : -1; }
template <class T>
int kind_of() {
  return static_cast<int>(M{T{}}.value.index());
}

TEST(DashboardBindings, PaneShortcuts) {
  struct Row {
    KeyCode key;
    Modifiers modifiers;
    int expected;
  };
  const Row rows[] = {
      {KeyCode::C, kCtrl, kind_of<M::Copy>()},
      {KeyCode::D, kCtrlShiftAlt, kind_of<M::Close>()},
      {KeyCode::E, kCtrl, kind_of<M::Configure>()},
      {KeyCode::U, kCtrlAlt, kind_of<M::ResetLayout>()},
      {KeyCode::V, kCtrl, kind_of<M::Paste>()},
      {KeyCode::V, kCtrlAlt, kind_of<M::PasteSettings>()},
      {KeyCode::V, kCtrlShift, kind_of<M::PasteMarkets>()},
      {KeyCode::V, kCtrlShiftAlt, -1},
      {KeyCode::X, kCtrl, -1},
      {KeyCode::Key0, kCtrl, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.key) * 100 + row.modifiers.shift * 10 + row.modifiers.alt);
    EXPECT_EQ(kind(pane_key_binding(row.key, row.modifiers)), row.expected);
  }
  using ui::pane_grid::Axis;
  for (const auto& [key, axis] :
       {std::pair{KeyCode::H, Axis::Horizontal}, {KeyCode::J, Axis::Vertical}}) {
    SCOPED_TRACE(static_cast<int>(axis));
    const auto m = pane_key_binding(key, kCtrlShift);
    ASSERT_EQ(kind(m), kind_of<M::Split>());
    EXPECT_EQ(std::get<M::Split>(m->value).axis, axis);
  }
}

std::optional<M> pressed(KeyCode key, Modifiers modifiers) {
  return dashboard_key_binding(ui::keyboard::Event{ui::keyboard::KeyPressed{key, modifiers}});
}

TEST(DashboardBindings, WindowKeys) {
  struct Row {
    const char* name;
    KeyCode key;
    Modifiers modifiers;
    int expected;
  };
  const Row rows[] = {
      {"Ctrl+0", KeyCode::Key0, kCtrl, kind_of<M::ResetScale>()},
      {"Ctrl+keypad 0", KeyCode::Numpad0, kCtrl, -1},
      {"Ctrl+=", KeyCode::Equals, kCtrlShift, kind_of<M::ScaleUp>()},
      {"Ctrl+keypad +", KeyCode::NumpadAdd, kCtrl, kind_of<M::ScaleUp>()},
      {"Ctrl+-", KeyCode::Minus, kCtrlAlt, kind_of<M::ScaleDown>()},
      {"Ctrl+keypad -", KeyCode::NumpadSubtract, kCtrl, kind_of<M::ScaleDown>()},
      {"Escape", KeyCode::Escape, kNone, kind_of<M::CloseOverlay>()},
      {"Shift+Escape", KeyCode::Escape, Modifiers{.shift = true}, kind_of<M::CloseOverlay>()},
      {"Ctrl+Escape", KeyCode::Escape, kCtrl, -1},
      {"Ctrl+Left", KeyCode::Left, kCtrl, -1},
      {"= without Ctrl", KeyCode::Equals, kNone, -1},
      {"a letter", KeyCode::A, kNone, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kind(pressed(row.key, row.modifiers)), row.expected);
  }
  using ui::pane_grid::Direction;
  const std::pair<KeyCode, Direction> arrows[] = {{KeyCode::Up, Direction::Up},
                                                  {KeyCode::Down, Direction::Down},
                                                  {KeyCode::Left, Direction::Left},
                                                  {KeyCode::Right, Direction::Right}};
  for (const auto& [key, direction] : arrows) {
    SCOPED_TRACE(static_cast<int>(direction));
    const auto m = pressed(key, Modifiers{.alt = true});
    ASSERT_EQ(kind(m), kind_of<M::FocusAdjacent>());
    EXPECT_EQ(std::get<M::FocusAdjacent>(m->value).direction, direction);
  }
  // Releases and typed characters count for nothing.
  EXPECT_FALSE(dashboard_key_binding(
      ui::keyboard::Event{ui::keyboard::KeyReleased{KeyCode::Escape, kNone}}));
  EXPECT_FALSE(dashboard_key_binding(ui::keyboard::Event{ui::keyboard::CharacterReceived{U'='}}));
}

TEST(DashboardBindings, CtrlWheelInLinesScales) {
  using ui::mouse::ScrollDelta;
  auto wheel = [](ScrollDelta::Unit unit, float x, float y) {
    return ui::mouse::Event{ui::mouse::WheelScrolled{ScrollDelta{unit, x, y}}};
  };
  struct Row {
    const char* name;
    ui::mouse::Event event;
    Modifiers modifiers;
    int expected;
  };
  const Row rows[] = {
      {"up", wheel(ScrollDelta::Unit::Lines, 0, 1), kCtrl, kind_of<M::ScaleUp>()},
      {"down", wheel(ScrollDelta::Unit::Lines, 0, -1), kCtrlShift, kind_of<M::ScaleDown>()},
      {"sideways only", wheel(ScrollDelta::Unit::Lines, 1, 0), kCtrl, kind_of<M::ScaleDown>()},
      {"in pixels", wheel(ScrollDelta::Unit::Pixels, 0, 12), kCtrl, -1},
      {"without Ctrl", wheel(ScrollDelta::Unit::Lines, 0, 1), Modifiers{.shift = true}, -1},
      {"a press", ui::mouse::Event{ui::mouse::ButtonPressed{ui::MouseButton::Left}}, kCtrl, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kind(scale_wheel_binding(row.event, row.modifiers)), row.expected);
  }
}

}  // namespace
}  // namespace dashboard
