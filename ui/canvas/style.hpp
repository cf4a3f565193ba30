#pragma once
#include "ui/canvas/tessellator.hpp"
#include "ui/geometry.hpp"

namespace ui::canvas {

// How a path's inside is painted.
struct Fill {
  Color color;
  FillRule rule = FillRule::NonZero;
  // Whether the fill's edges get the frame's feathered rim; not where a line drawn over them,
  // wider than the rim, hides it.
  bool rims = true;
  Fill() = default;
  Fill(Color c, FillRule r = FillRule::NonZero) : color(c), rule(r) {}  // NOLINT: a colour fills
};

// How a path's outline is painted.
struct Stroke {
  float width = 1;
  Color color;
  LineCap line_cap = LineCap::Butt;
  LineJoin line_join = LineJoin::Miter;

  Stroke& with_width(float w) {
    width = w;
    return *this;
  }
  Stroke& with_color(Color c) {
    color = c;
    return *this;
  }
  Stroke& with_line_cap(LineCap c) {
    line_cap = c;
    return *this;
  }
  Stroke& with_line_join(LineJoin j) {
    line_join = j;
    return *this;
  }
};

}  // namespace ui::canvas
