#include "ui/window/modifier_keys.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ui;

constexpr Modifiers kNone{};
constexpr Modifiers kControl{.control = true};
constexpr Modifiers kControlShift{.shift = true, .control = true};

TEST(ModifierKeys, LeftAndRightKeysCombineAndOnlyChangesAreReported) {
  ModifierKeys keys;
  EXPECT_EQ(keys.key(KeyCode::LControl, true), kControl);
  EXPECT_EQ(keys.key(KeyCode::RControl, true), std::nullopt);   // still Control
  EXPECT_EQ(keys.key(KeyCode::LControl, false), std::nullopt);  // the right one is held
  EXPECT_EQ(keys.key(KeyCode::A, true), std::nullopt);
  EXPECT_EQ(keys.key(KeyCode::RControl, false), kNone);
}

TEST(ModifierKeys, LosingTheFocusReleasesEveryHeldModifier) {
  ModifierKeys keys;
  keys.key(KeyCode::LControl, true);
  keys.key(KeyCode::RShift, true);
  EXPECT_EQ(keys.key(KeyCode::LShift, true), std::nullopt);
  EXPECT_EQ(keys.focus_lost(), kNone);
  EXPECT_EQ(keys.focus_lost(), std::nullopt);  // nothing was held any more
  // The releases that went to another window do not come back; a new press counts afresh.
  EXPECT_EQ(keys.key(KeyCode::LControl, true), kControl);
  EXPECT_EQ(keys.key(KeyCode::LShift, true), kControlShift);
}

TEST(ModifierKeys, LosingTheFocusWithNothingHeldReportsNothing) {
  ModifierKeys keys;
  EXPECT_EQ(keys.focus_lost(), std::nullopt);
}

}  // namespace
