/*
 * Float pairs for positions and extents, zero until set.
 */
#pragma once

namespace ui::canvas {

struct Point {
  float x = 0, y = 0;
  // Exact, without tolerance; a NaN coordinate makes a point unequal even to itself.
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
  float width = 0, height = 0;
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

}  // namespace ui::canvas
