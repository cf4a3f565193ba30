/*
 * Keeps positions and offsets apart by type: subtracting two points gives a vector, and adding a
 * vector to a point gives a point. A rectangle stores its top-left corner and its size and works
 * out the far edges on demand, so moving it leaves the size alone. Methods return new values, and
 * equality compares floats exactly, so a NaN member makes a value unequal to itself.
 */
#pragma once
// Plain value types of the toolkit: points, sizes, rectangles and colours, in logical pixels.
#include <algorithm>
#include <cmath>

namespace ui {

struct Vector {
  float x = 0;
  float y = 0;
  friend constexpr Vector operator+(Vector a, Vector b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector operator-(Vector a, Vector b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector operator*(Vector a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr bool operator==(Vector, Vector) = default;
};

struct Point {
  float x = 0;
  float y = 0;
  friend constexpr Point operator+(Point p, Vector v) { return {p.x + v.x, p.y + v.y}; }
  friend constexpr Point operator-(Point p, Vector v) { return {p.x - v.x, p.y - v.y}; }
  friend constexpr Vector operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr bool operator==(Point, Point) = default;
  float distance(Point other) const { return std::hypot(x - other.x, y - other.y); }
};

struct Size {
  float width = 0;
  float height = 0;
  friend constexpr bool operator==(Size, Size) = default;
  // Takes totals, not amounts per side: 4 on the left and 8 on the right are passed as 12.
  constexpr Size pad(float horizontal, float vertical) const {
    return {width + horizontal, height + vertical};
  }
};

struct Rectangle {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  static constexpr Rectangle with_size(Size s) { return {0, 0, s.width, s.height}; }
  static constexpr Rectangle from(Point p, Size s) { return {p.x, p.y, s.width, s.height}; }

  constexpr Point position() const { return {x, y}; }
  constexpr Size size() const { return {width, height}; }
  constexpr Point center() const { return {x + width / 2, y + height / 2}; }
  constexpr float right() const { return x + width; }
  constexpr float bottom() const { return y + height; }
  // Half-open on the far edges so that neighbours never both contain a point.
  constexpr bool contains(Point p) const {
    // With x = 0 and width = 10, 0 is inside and 10 is not; a rectangle of zero size contains
    // nothing.
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  constexpr Rectangle translate(Vector v) const { return {x + v.x, y + v.y, width, height}; }
  // Each edge moves inwards, so the size loses twice `by`: a width of 10 shrunk by 3 becomes 4.
  // The size stops at 0, but the corner still moves the full distance.
  constexpr Rectangle shrink(float by) const {
    return {x + by, y + by, std::max(0.0f, width - 2 * by), std::max(0.0f, height - 2 * by)};
  }
  // The overlap of two rectangles; empty (zero size) when they are apart.
  Rectangle intersection(const Rectangle& o) const {
    float left = std::max(x, o.x), top = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // For spans 0 to 10 and 20 to 30, left is 20 and r is 10; the clamp turns -10 into 0 and the
    // position stays at 20.
    return {left, top, std::max(0.0f, r - left), std::max(0.0f, b - top)};
  }
  bool is_finite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
  }
  friend constexpr bool operator==(const Rectangle&, const Rectangle&) = default;
};

// sRGB-encoded components with straight (not premultiplied) alpha, each in [0, 1].
struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;

  // Channels run from 0 to 255 and are not clamped, while alpha is already a fraction: rgb8(255,
  // 51, 0) gives 1, 0.2, 0 and alpha 1.
  static constexpr Color rgb8(int r, int g, int b, float a = 1) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, a};
  }
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }

  // Color is still incomplete inside its own body, so the constants get their values after the
  // struct.
  static const Color BLACK;
  static const Color WHITE;
  static const Color TRANSPARENT;
  friend constexpr bool operator==(Color, Color) = default;
};

inline constexpr Color Color::BLACK{0, 0, 0, 1};
inline constexpr Color Color::WHITE{1, 1, 1, 1};
inline constexpr Color Color::TRANSPARENT{0, 0, 0, 0};

// Space inside a widget's edges.
struct Padding {
  float top = 0;
  float right = 0;
  float bottom = 0;
  float left = 0;

  constexpr Padding() = default;
  // Not explicit, so a plain number converts to the same padding on all four sides.
  constexpr Padding(float all) : top(all), right(all), bottom(all), left(all) {}
  // Vertical comes first: Padding(4, 8) puts 4 at the top and bottom and 8 at the left and right,
  // so horizontal() is 16.
  constexpr Padding(float vertical, float horizontal)
      : top(vertical), right(horizontal), bottom(vertical), left(horizontal) {}
  constexpr Padding(float t, float r, float b, float l) : top(t), right(r), bottom(b), left(l) {}
  constexpr float horizontal() const { return left + right; }
  // Negative, NaN and infinite sides (from outside data) count as no padding.
  Padding sanitized() const {
    // NaN and infinity fail isfinite. Sides are judged one by one, so a bad one leaves the others
    // as they are.
    auto ok = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    return {ok(top), ok(right), ok(bottom), ok(left)};
  }
  constexpr float vertical() const { return top + bottom; }
  friend constexpr bool operator==(const Padding&, const Padding&) = default;
};

}  // namespace ui
