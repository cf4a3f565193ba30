#pragma once
#include <cstdint>
#include <vector>

#include "ui/geometry.hpp"

namespace ui::canvas {

// A set of sub-paths made of straight segments; arcs and circles are flattened when added.
// Coordinates are kept as given: tessellation skips the points that are not finite.
class Path {
 public:
  struct SubPath {
    std::uint32_t first = 0;  // index into points()
    std::uint32_t count = 0;
    bool closed = false;
  };

  // Starts a new sub-path at `p`.
  Path& move_to(Point p);
  // A segment from the current point; starts a sub-path when there is none.
  Path& line_to(Point p);
  // A closed sub-path around the rectangle at `top_left` with `size`.
  Path& rectangle(Point top_left, Size size);
  // A closed sub-path around the circle.
  Path& circle(Point center, float radius);
  // An arc from `start_angle` to `end_angle` (radians, clockwise on screen as the angle grows),
  // joined to the current point by a line when there is one.
  Path& arc(Point center, float radius, float start_angle, float end_angle);
  // Closes the current sub-path back to its first point.
  Path& close();

  const std::vector<Point>& points() const { return points_; }
  const std::vector<SubPath>& sub_paths() const { return sub_paths_; }
  bool empty() const { return points_.empty(); }
  void clear();

  static Path line(Point from, Point to) { return std::move(Path{}.move_to(from).line_to(to)); }
  static Path rectangle_path(Point top_left, Size size) {
    return std::move(Path{}.rectangle(top_left, size));
  }
  static Path circle_path(Point center, float radius) {
    return std::move(Path{}.circle(center, radius));
  }

 private:
  std::vector<Point> points_;
  std::vector<SubPath> sub_paths_;
  bool open_ = false;  // whether the last sub-path still takes points
};

}  // namespace ui::canvas
