#pragma once

namespace ui::pane_grid {

// An axis-aligned area in logical pixels.
struct Rectangle {
  float x = 0, y = 0, width = 0, height = 0;
  friend constexpr bool operator==(const Rectangle&, const Rectangle&) = default;
};

// Half-open: a point on the right or bottom edge belongs to the next area.
constexpr bool covers(const Rectangle& r, float px, float py) {
  return px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height;
}

}  // namespace ui::pane_grid
