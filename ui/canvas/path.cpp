#include "ui/canvas/path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui::canvas {

namespace {

// Enough segments that the chord stays within a tenth of a pixel of the arc.
int arc_segments(float radius, float sweep) {
  constexpr float kTolerance = 0.1F;
  if (!std::isfinite(radius) || !std::isfinite(sweep) || radius <= kTolerance) return 4;
  const float step = 2 * std::acos(1 - kTolerance / radius);
  const float n = std::ceil(std::abs(sweep) / step);
  return static_cast<int>(std::clamp(n, 2.0F, 256.0F));
}

}  // namespace

Path& Path::move_to(Point p) {
  sub_paths_.push_back({static_cast<std::uint32_t>(points_.size()), 1, false});
  points_.push_back(p);
  open_ = true;
  return *this;
}

Path& Path::line_to(Point p) {
  if (!open_) {
    // After a close the new segment starts where the closed sub-path started.
    if (!sub_paths_.empty()) {
      move_to(points_[sub_paths_.back().first]);
    } else {
      return move_to(p);
    }
  }
  points_.push_back(p);
  ++sub_paths_.back().count;
  return *this;
}

Path& Path::rectangle(Point p, Size s) {
  move_to(p);
  line_to({p.x + s.width, p.y});
  line_to({p.x + s.width, p.y + s.height});
  line_to({p.x, p.y + s.height});
  return close();
}

Path& Path::circle(Point center, float radius) {
  move_to({center.x + radius, center.y});
  arc(center, radius, 0, 2 * std::numbers::pi_v<float>);
  return close();
}

Path& Path::arc(Point center, float radius, float start_angle, float end_angle) {
  const float sweep = end_angle - start_angle;
  const int n = arc_segments(radius, sweep);
  // A full turn ends where it began; the closing segment draws the last piece.
  const bool full = std::abs(sweep) >= 2 * std::numbers::pi_v<float>;
  const int last = full ? n - 1 : n;
  for (int i = 0; i <= last; ++i) {
    const float angle = start_angle + sweep * static_cast<float>(i) / static_cast<float>(n);
    const Point p{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
    if (i == 0 && open_ && points_.back() == p) continue;
    line_to(p);
  }
  return *this;
}

Path& Path::close() {
  if (open_) {
    sub_paths_.back().closed = true;
    open_ = false;
  }
  return *this;
}

void Path::clear() {
  points_.clear();
  sub_paths_.clear();
  open_ = false;
}

}  // namespace ui::canvas
