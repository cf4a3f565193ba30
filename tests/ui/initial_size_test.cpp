/*
 * Checks how a requested window size becomes the size it opens at, given a minimum, the monitor's
 * work area if known, and its content scale. The table's rows each pass through one call, with the
 * same minimum throughout. They fix the order of the bounds: the work area is divided by the scale
 * and caps the request, then the minimum overrides that cap.
 */
#include "ui/window/initial_size.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ui {
namespace {

TEST(InitialWindowSize, HeldBetweenTheMinimumAndTheWorkArea) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const Size minimum{426, 240};
  const Size work_area{1920, 1050};
  struct Row {
    const char* name;
    Size asked;
    std::optional<Size> work_area;
    Size opened;
    float scale = 1;  // the monitor's content scale
  };
  // At scale 1.5 a 1280 by 800 work area gives 853.3 by 533.3, cut down to 853 by 533. At scale 4
  // it gives 320 by 200, below 426 by 240, so the minimum wins. An infinite request falls to the
  // minimum like NaN, while a huge finite one is capped.
  const Row rows[] = {
      {"nothing stored", {0, 0}, work_area, minimum},
      {"below the minimum", {300, 200}, work_area, minimum},
      {"negative", {-800, -600}, work_area, minimum},
      {"not a number", {std::nanf(""), std::nanf("")}, work_area, minimum},
      {"the largest stored", {4294967295.0f, 4294967295.0f}, work_area, work_area},
      {"infinite", {kInf, kInf}, work_area, minimum},
      {"fits", {800, 600}, work_area, {800, 600}},
      {"the minimum wins over a small work area", {800, 600}, Size{300, 200}, minimum},
      {"no work area known", {800, 600}, std::nullopt, {800, 600}},
      {"no work area, huge",
       {1e30f, 1e30f},
       std::nullopt,
       {kLargestWindowSide, kLargestWindowSide}},
      // The window system opens the window at the size times the scale: that must fit.
      {"twice the scale, the largest stored",
       {4294967295.0f, 4294967295.0f},
       Size{1280, 800},
       {640, 400},
       2},
      {"twice the scale, too large", {700, 500}, Size{1280, 800}, {640, 400}, 2},
      {"twice the scale, fits", {500, 300}, Size{1280, 800}, {500, 300}, 2},
      {"one and a half, whole pixels", {1e9f, 1e9f}, Size{1280, 800}, {853, 533}, 1.5f},
      {"the minimum wins at a large scale", {800, 600}, Size{1280, 800}, minimum, 4},
      {"a scale that is not a number counts as one",
       {1e9f, 1e9f},
       work_area,
       work_area,
       std::nanf("")},
      {"a zero scale counts as one", {1e9f, 1e9f}, work_area, work_area, 0},
      {"an infinite scale counts as one", {1e9f, 1e9f}, work_area, work_area, kInf},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Size opened = initial_window_size(row.asked, minimum, row.work_area, row.scale);
    EXPECT_EQ(opened, row.opened);
  }
}

}  // namespace
}  // namespace ui
