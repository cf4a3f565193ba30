// A modifier held while the window loses the focus is reported released: its release goes to
// another window, and a Ctrl+wheel would otherwise keep acting as a Ctrl gesture.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>

#include "tests/support/xvfb.hpp"
#include "tests/ui/x11_input.hpp"
#include "ui/window/window.hpp"

namespace {

using namespace std::chrono_literals;

// Waits for window events until one reports these modifiers.
bool sees_modifiers(ui::Window& window, ui::Modifiers wanted) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& event : window.wait(100ms))
      if (const auto* k = std::get_if<ui::keyboard::Event>(&event))
        if (const auto* m = std::get_if<ui::keyboard::ModifiersChanged>(k))
          if (m->modifiers == wanted) return true;
  }
  return false;
}

TEST(WindowFocus, LosingTheFocusReleasesTheHeldModifiers) {
  auto xvfb = test_support::Xvfb::start(640, 480);
  ASSERT_TRUE(xvfb) << xvfb.error();
  setenv("DISPLAY", xvfb->display().c_str(), 1);
  ui::WindowSettings settings;
  settings.size = {200, 100};
  auto window = ui::Window::create(settings, "focus test", ui::Mode::Windowed);
  ASSERT_TRUE(window) << window.error().message;
  ASSERT_TRUE(focus_and_press_control(xvfb->display(), "focus test"));
  EXPECT_TRUE(sees_modifiers(**window, {.control = true}));
  drop_focus(xvfb->display());  // Control is still down
  EXPECT_TRUE(sees_modifiers(**window, {}));
}

}  // namespace
