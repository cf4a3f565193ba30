#include "ui/canvas/tessellator.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ui::canvas {

namespace {

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::uint32_t base(const Triangles& out) { return static_cast<std::uint32_t>(out.vertices.size()); }

Point add(Point p, float dx, float dy) { return {p.x + dx, p.y + dy}; }

// How much of its colour the shape's own edge takes: half, as a pixel centred on it is half
// covered.
constexpr float kEdgeCoverage = 0.5F;

// Makes room for coverage that is not whole: the vertices before it take all of their colour.
void with_coverage(Triangles& out) {
  if (out.coverage.empty()) out.coverage.assign(out.vertices.size(), 1);
}

// Appends element by element: the scratch lists keep their room from shape to shape, so each
// append is a store, where a range insert is a call (flattened, as -O2 keeps push_back's room
// check out of line).
template <class T, class... V>
[[gnu::flatten]] inline void append(std::vector<T>& list, V... values) {
  (list.push_back(values), ...);
}

// Whole coverage for `count` vertices added, where the triangles keep coverage at all.
[[gnu::flatten]] inline void covered(Triangles& out, std::size_t count) {
  if (out.coverage.empty()) return;
  for (std::size_t i = 0; i < count; ++i) out.coverage.push_back(1);
}

// The two triangles of the quad whose first vertex is `i`.
[[gnu::always_inline]] inline void quad_indices(Triangles& out, std::uint32_t i) {
  append(out.indices, i, i + 1, i + 2, i, i + 2, i + 3);
}

void quad(Triangles& out, Point a, Point b, Point c, Point d) {
  const std::uint32_t i = base(out);
  append(out.vertices, a, b, c, d);
  covered(out, 4);
  quad_indices(out, i);
}

void triangle(Triangles& out, Point a, Point b, Point c) {
  const std::uint32_t i = base(out);
  append(out.vertices, a, b, c);
  covered(out, 3);
  append(out.indices, i, i + 1, i + 2);
}

// The rim outside the edge from `a` to `b`: from the edge's coverage on it to none at `a_out`
// and `b_out`.
void rim(Triangles& out, Point a, Point b, Point b_out, Point a_out) {
  with_coverage(out);
  const std::uint32_t i = base(out);
  append(out.vertices, a, b, b_out, a_out);
  append(out.coverage, kEdgeCoverage, kEdgeCoverage, 0.0F, 0.0F);
  quad_indices(out, i);
}

// The rim around the closed outline `edge[0..n)` out to `outer[0..n)`, as one ring whose corners
// the sides share.
void rim_ring(Triangles& out, const Point* edge, const Point* outer, std::size_t n) {
  with_coverage(out);
  const std::uint32_t first = base(out);
  for (std::size_t i = 0; i < n; ++i) {
    append(out.vertices, edge[i], outer[i]);
    append(out.coverage, kEdgeCoverage, 0.0F);
  }
  const auto count = static_cast<std::uint32_t>(n);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t a = first + 2 * i, b = first + 2 * ((i + 1) % count);
    append(out.indices, a, b, b + 1, a, b + 1, a + 1);
  }
}

// Whether the edge from `a` to `b` gets its rim.
bool needs_rim(Point a, Point b, Feather feather) {
  return feather.along_axes || !(a.x == b.x || a.y == b.y);
}

// The unit vector along `dx, dy` where its square overflows a float: the slower way.
[[gnu::noinline]] Point unit_of_huge(float dx, float dy) {
  const float length = std::hypot(dx, dy);
  return length > 0 && std::isfinite(length) ? Point{dx / length, dy / length} : Point{0, 0};
}

// The unit vector along `dx, dy`, from one square root; none for no length or what is not
// finite.
inline Point unit(float dx, float dy) {
  if (dx == 0 || dy == 0) {  // along an axis, as most chart lines run: exact
    const float length = std::fabs(dx + dy);
    if (length > 0 && length <= std::numeric_limits<float>::max())
      return {dx / length, dy / length};
    return {0, 0};
  }
  const float squared = dx * dx + dy * dy;
  if (squared > 0 && squared <= std::numeric_limits<float>::max()) {
    const float inverse = 1 / std::sqrt(squared);
    return {dx * inverse, dy * inverse};
  }
  return unit_of_huge(dx, dy);
}

// A fan around `center` from angle `from` through `sweep` radians at `radius`.
void fan(Triangles& out, Point center, float radius, float from, float sweep) {
  constexpr float kTolerance = 0.1F;
  int n = 2;
  if (radius > kTolerance) {
    const float step = 2 * std::acos(1 - kTolerance / radius);
    n = static_cast<int>(std::clamp(std::ceil(std::abs(sweep) / step), 2.0F, 64.0F));
  }
  const std::uint32_t c = base(out);
  out.vertices.push_back(center);
  for (int i = 0; i <= n; ++i) {
    const float angle = from + sweep * static_cast<float>(i) / static_cast<float>(n);
    out.vertices.push_back(add(center, radius * std::cos(angle), radius * std::sin(angle)));
    if (i > 0) append(out.indices, c, c + i, c + i + 1);
  }
  covered(out, static_cast<std::size_t>(n) + 2);
}

}  // namespace

void Tessellator::rectangle(Point p, Size s, Triangles& out, Feather feather) {
  if (!finite(p) || !std::isfinite(s.width) || !std::isfinite(s.height)) return;
  const Point corners[] = {
      p, {p.x + s.width, p.y}, {p.x + s.width, p.y + s.height}, {p.x, p.y + s.height}};
  quad(out, corners[0], corners[1], corners[2], corners[3]);
  const float f = feather.width;
  // Its sides run along the axes: they take a rim only where those do.
  if (!(f > 0) || !std::isfinite(f) || !feather.along_axes) return;
  if (!(std::abs(2.0 * s.width * s.height) > 1e-6)) return;  // no inside to fade out from
  // The sides run along the axes, so each corner's mitred offset is the rim's width on both.
  const float left = std::fmin(corners[0].x, corners[2].x);
  const float top = std::fmin(corners[0].y, corners[2].y);
  Point outer[4];
  for (int i = 0; i < 4; ++i)
    outer[i] = add(corners[i], corners[i].x == left ? -f : f, corners[i].y == top ? -f : f);
  rim_ring(out, corners, outer, 4);
}

void Tessellator::feather_outlines(const Path& path, Feather feather, Triangles& out) {
  const auto& points = path.points();
  for (const auto& sub : path.sub_paths()) {
    // The outline the fill closed: its finite points, without repeats.
    run_.clear();
    for (std::uint32_t i = sub.first; i < sub.first + sub.count; ++i) {
      const Point& p = points[i];
      if (finite(p) && (run_.empty() || !(run_.back() == p))) run_.push_back(p);
    }
    if (run_.size() > 2 && run_.back() == run_.front()) run_.pop_back();
    feather_ring(run_.data(), run_.size(), feather, out);
  }
}

// The rim around the closed outline `p[0..n)`, its corners mitred so that it has no gaps. Each
// edge's outward normal is worked out once; a corner's offset comes from the normals of the
// edges that meet there.
void Tessellator::feather_ring(const Point* p, std::size_t n, Feather feather, Triangles& out) {
  if (n < 3) return;
  std::size_t rims = 0;
  for (std::size_t i = 0; i < n; ++i) rims += needs_rim(p[i], p[(i + 1) % n], feather) ? 1 : 0;
  if (rims == 0) return;
  double twice_area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = p[i], b = p[(i + 1) % n];
    twice_area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  if (!(std::abs(twice_area) > 1e-6)) return;  // no inside to fade out from
  // With y pointing down, (dy, -dx) points out of an outline of positive area.
  const float side = twice_area > 0 ? 1.0F : -1.0F;
  directions_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = p[i], b = p[(i + 1) % n];
    const Point u = unit(b.x - a.x, b.y - a.y);
    directions_[i] = {side * u.y, -side * u.x};
  }
  const float width = feather.width;
  miters_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Direction n0 = directions_[(i + n - 1) % n], n1 = directions_[i];
    const float dot = n0.dx * n1.dx + n0.dy * n1.dy;
    Point m{0, 0};
    if (1 + dot > 1e-3F) m = {(n0.dx + n1.dx) / (1 + dot), (n0.dy + n1.dy) / (1 + dot)};
    // A sharp corner's miter would reach far out: at most four widths.
    const float squared = m.x * m.x + m.y * m.y;
    if (squared > 16) {
      const float k = 4 / std::sqrt(squared);
      m = {m.x * k, m.y * k};
    }
    miters_[i] = {p[i].x + m.x * width, p[i].y + m.y * width};
  }
  if (rims < n) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      if (needs_rim(p[i], p[j], feather)) rim(out, p[i], p[j], miters_[j], miters_[i]);
    }
    return;
  }
  rim_ring(out, p, miters_.data(), n);
}

void Tessellator::add_edges(const Path& path) {
  const auto& points = path.points();
  for (const auto& sub : path.sub_paths()) {
    // Fills close every sub-path; points that are not finite are left out.
    const Point* first = nullptr;
    const Point* previous = nullptr;
    auto edge = [&](const Point& a, const Point& b) {
      if (a.y == b.y) return;  // horizontal edges bound no span
      if (a.y < b.y) {
        edges_.push_back({a.x, a.y, b.x, b.y, 1});
      } else {
        edges_.push_back({b.x, b.y, a.x, a.y, -1});
      }
    };
    for (std::uint32_t i = sub.first; i < sub.first + sub.count; ++i) {
      const Point& p = points[i];
      if (!finite(p)) continue;
      if (previous != nullptr) edge(*previous, p);
      if (first == nullptr) first = &p;
      previous = &p;
    }
    if (first != nullptr && previous != first) edge(*previous, *first);
  }
}

void Tessellator::fill(const Path& path, FillRule rule, Triangles& out, Feather feather) {
  edges_.clear();
  add_edges(path);
  if (edges_.size() < 2) return;

  ys_.clear();
  for (const Edge& e : edges_) append(ys_, e.y0, e.y1);
  std::sort(ys_.begin(), ys_.end());
  ys_.erase(std::unique(ys_.begin(), ys_.end()), ys_.end());
  std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

  // Sweep down through the slabs between consecutive vertex heights; inside a slab every edge
  // is a straight piece from top to bottom.
  active_.clear();
  std::size_t next = 0;
  for (std::size_t k = 0; k + 1 < ys_.size(); ++k) {
    const double top = ys_[k];
    std::erase_if(active_, [&](std::uint32_t i) { return edges_[i].y1 <= top; });
    while (next < edges_.size() && edges_[next].y0 <= top) {
      if (edges_[next].y1 > top) active_.push_back(static_cast<std::uint32_t>(next));
      ++next;
    }
    if (active_.size() >= 2) sweep_slab(top, ys_[k + 1], rule, out);
  }
  if (feather.width > 0 && std::isfinite(feather.width)) feather_outlines(path, feather, out);
}

void Tessellator::sweep_slab(double top, double bottom, FillRule rule, Triangles& out) {
  // Edges that cross inside the slab split it at the crossing, so that between two cuts the
  // left-to-right order of the edges never changes.
  for (int guard = 0; guard < 4096 && top < bottom; ++guard) {
    crossings_.clear();
    for (std::uint32_t i : active_) {
      const Edge& e = edges_[i];
      crossings_.push_back({e.x_at(top), e.x_at(bottom), e.winding});
    }
    std::sort(crossings_.begin(), crossings_.end(), [](const Crossing& a, const Crossing& b) {
      return a.top < b.top || (a.top == b.top && a.bottom < b.bottom);
    });
    double cut = bottom;
    const double span = bottom - top;
    for (std::size_t i = 0; i + 1 < crossings_.size(); ++i) {
      const Crossing& a = crossings_[i];
      const Crossing& b = crossings_[i + 1];
      if (!(b.bottom < a.bottom)) continue;
      const double t = (b.top - a.top) / ((a.bottom - a.top) - (b.bottom - b.top));
      const double y = top + t * span;
      if (y > top + span * 1e-9 && y < cut) cut = y;
    }
    if (cut < bottom) {
      const double t = (cut - top) / span;
      for (Crossing& c : crossings_) c.bottom = c.top + (c.bottom - c.top) * t;
    }
    emit_spans(top, cut, rule, out);
    top = cut;
  }
}

void Tessellator::emit_spans(double top, double cut, FillRule rule, Triangles& out) {
  // crossings_ hold each edge's x at `top` and at `cut`, sorted left to right.
  int winding = 0;
  bool inside = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < crossings_.size(); ++i) {
    winding += crossings_[i].winding;
    const bool now = rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
    if (!inside && now) start = i;
    if (inside && !now) {
      const Crossing& l = crossings_[start];
      const Crossing& r = crossings_[i];
      const auto f = [](double v) { return static_cast<float>(v); };
      if (r.top - l.top > 0 || r.bottom - l.bottom > 0)
        quad(out, {f(l.top), f(top)}, {f(r.top), f(top)}, {f(r.bottom), f(cut)},
             {f(l.bottom), f(cut)});
    }
    inside = now;
  }
}

void Tessellator::stroke(const Path& path, const StrokeShape& shape, Triangles& out) {
  if (!std::isfinite(shape.width) || shape.width <= 0) return;
  const auto& points = path.points();
  for (const auto& sub : path.sub_paths()) {
    // Most chart lines are lone segments between two points: straight to their run.
    if (sub.count == 2) {
      const Point* pair = &points[sub.first];
      if (finite(pair[0]) && finite(pair[1]) && !(pair[0] == pair[1])) {
        stroke_run(pair, 2, false, shape, out);
        continue;
      }
    }
    // A point that is not finite breaks the line in two; neither piece is closed.
    run_.clear();
    bool broken = false;
    for (std::uint32_t i = sub.first; i < sub.first + sub.count; ++i) {
      const Point& p = points[i];
      if (!finite(p)) {
        stroke_run(run_.data(), run_.size(), false, shape, out);
        run_.clear();
        broken = true;
        continue;
      }
      if (run_.empty() || !(run_.back() == p)) run_.push_back(p);
    }
    const bool closed = sub.closed && !broken;
    if (closed && run_.size() > 2 && run_.back() == run_.front()) run_.pop_back();
    stroke_run(run_.data(), run_.size(), closed, shape, out);
  }
}

namespace {

// No ramp vertex to share.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// One segment of a stroke from `a` to `b` along the unit `d`: its body and, where asked, the rims
// along its sides, the three as one ramp (see `Triangles`). `a_middle`: the vertex the previous
// segment of the line ended its ramp's middle with at `a`, or `kNone`; the ramp's middle takes
// the same coverage all along the line, so the segments share it. Answers the middle vertex at
// `b`, or `kNone` where the segment has no ramp.
[[gnu::always_inline]] inline std::uint32_t stroke_segment(Triangles& out, Point a, Point b,
                                                           Point d, float hw, Feather feather,
                                                           std::uint32_t a_middle = kNone) {
  const float nx = -d.y * hw, ny = d.x * hw;
  const Point a_left = add(a, nx, ny), b_left = add(b, nx, ny);
  const Point b_right = add(b, -nx, -ny), a_right = add(a, -nx, -ny);
  const float f = feather.width;
  if (!(f > 0) || !(needs_rim(a_left, b_left, feather) || needs_rim(a_right, b_right, feather))) {
    quad(out, a_left, b_left, b_right, a_right);
    return kNone;
  }
  const float fx = -d.y * f, fy = d.x * f;
  with_coverage(out);
  // Across the line at each end: the left rim's outer side, the middle, the right rim's outer
  // side. The middle lies a rim width and half the line's width in from an outer side.
  constexpr float kOuter = -1;
  const float middle = -(1 + kEdgeCoverage * (f + hw) / f);
  std::uint32_t am = a_middle;
  if (am == kNone) {
    am = base(out);
    out.vertices.push_back(a);
    out.coverage.push_back(middle);
  }
  const std::uint32_t al = base(out), ar = al + 1, bl = al + 2, bm = al + 3, br = al + 4;
  append(out.vertices, add(a_left, fx, fy), add(a_right, -fx, -fy), add(b_left, fx, fy), b,
         add(b_right, -fx, -fy));
  append(out.coverage, kOuter, kOuter, kOuter, middle, kOuter);
  // An outer vertex last in each triangle: the renderer takes the colour's alpha from it.
  append(out.indices, bm, am, al, al, bm, bl, am, bm, ar, bm, br, ar);
  return bm;
}

}  // namespace

void Tessellator::stroke_run(const Point* p, std::size_t count, bool closed,
                             const StrokeShape& shape, Triangles& out) {
  if (count < 2) return;
  const float hw = shape.width / 2;
  Feather feather = shape.feather;
  if (!std::isfinite(feather.width) || feather.width < 0) feather.width = 0;

  // A lone segment, as most chart lines are: no joins.
  if (count == 2) {  // also when closed: a closed two-point line is the same segment twice
    const Point d = unit(p[1].x - p[0].x, p[1].y - p[0].y);
    if (d.x == 0 && d.y == 0) return;
    Point a = p[0], b = p[1];
    if (shape.cap == LineCap::Square) {
      a = add(a, -d.x * hw, -d.y * hw);
      b = add(b, d.x * hw, d.y * hw);
    }
    stroke_segment(out, a, b, d, hw, feather);
    if (shape.cap == LineCap::Round) {
      const float pi = std::numbers::pi_v<float>;
      fan(out, a, hw, std::atan2(d.x, -d.y), pi);
      fan(out, b, hw, std::atan2(-d.x, d.y), pi);
    }
    return;
  }

  const std::size_t segments = closed ? count : count - 1;
  // Each segment's direction, once: its sides, its rims and the joins at its ends all use it.
  directions_.resize(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    const Point a = p[i], b = p[(i + 1) % count];
    const Point u = unit(b.x - a.x, b.y - a.y);
    directions_[i] = {u.x, u.y};
  }

  // Where a segment goes on from where the previous one ended, their ramps share the middle.
  std::uint32_t middle = kNone;
  Point ended{};
  for (std::size_t i = 0; i < segments; ++i) {
    const Direction d = directions_[i];
    if (d.dx == 0 && d.dy == 0) continue;
    Point a = p[i], b = p[(i + 1) % count];
    if (!closed && shape.cap == LineCap::Square) {
      if (i == 0) a = add(a, -d.dx * hw, -d.dy * hw);
      if (i + 1 == segments) b = add(b, d.dx * hw, d.dy * hw);
    }
    middle = stroke_segment(out, a, b, {d.dx, d.dy}, hw, feather, a == ended ? middle : kNone);
    ended = b;
  }

  // Joins fill the wedge on the outer side of each bend.
  const std::size_t first_join = closed ? 0 : 1;
  const std::size_t last_join = closed ? count : count - 1;
  for (std::size_t v = first_join; v < last_join; ++v) {
    const Direction d0 = directions_[(v + count - 1) % count];
    const Direction d1 = directions_[v];
    const float cross = d0.dx * d1.dy - d0.dy * d1.dx;
    const float dot = d0.dx * d1.dx + d0.dy * d1.dy;
    if (std::abs(cross) < 1e-6F && dot > 0) continue;  // straight on
    const Point c = p[v];
    const float side = cross > 0 ? -1.0F : 1.0F;
    const float n0x = -d0.dy, n0y = d0.dx, n1x = -d1.dy, n1y = d1.dx;
    const Point outer0 = add(c, side * hw * n0x, side * hw * n0y);
    const Point outer1 = add(c, side * hw * n1x, side * hw * n1y);
    switch (shape.join) {
      case LineJoin::Round: {
        const float from = std::atan2(side * n0y, side * n0x);
        float sweep = std::atan2(side * n1y, side * n1x) - from;
        const float pi = std::numbers::pi_v<float>;
        if (sweep > pi) sweep -= 2 * pi;
        if (sweep < -pi) sweep += 2 * pi;
        fan(out, c, hw, from, sweep);
        break;
      }
      case LineJoin::Miter: {
        const float mx = n0x + n1x, my = n0y + n1y;
        const float m2 = mx * mx + my * my;
        // Miter length over half the width is 2 / |n0 + n1|.
        if (m2 > 1e-12F && 2 / std::sqrt(m2) <= shape.miter_limit) {
          const float k = side * hw * 2 / m2;
          const Point tip = add(c, k * mx, k * my);
          triangle(out, c, outer0, tip);
          triangle(out, c, tip, outer1);
          break;
        }
        triangle(out, c, outer0, outer1);
        break;
      }
      case LineJoin::Bevel:
        triangle(out, c, outer0, outer1);
        break;
    }
  }

  if (!closed && shape.cap == LineCap::Round) {
    const float pi = std::numbers::pi_v<float>;
    const Direction start = directions_[0];
    const Direction end = directions_[count - 2];
    fan(out, p[0], hw, std::atan2(start.dx, -start.dy), pi);
    fan(out, p[count - 1], hw, std::atan2(-end.dx, end.dy), pi);
  }
}

}  // namespace ui::canvas
