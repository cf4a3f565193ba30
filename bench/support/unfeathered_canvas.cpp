/*
 * Turns paths into plain triangles and gathers them into the meshes of one frame. A fill is cut
 * into horizontal slabs at vertex heights and edge crossings, and the inside spans become quads; a
 * stroke becomes a quad per segment plus joins and caps. The drawing calls empty the thread's
 * shared scratch, tessellate into it and append the result with its color to the open mesh, so
 * scratch contents last only until the next call. Text closes the open mesh, which keeps the items
 * in call order, and into_geometry hands them over at the end.
 */
#include "bench/support/unfeathered_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace bench::unfeathered {

namespace {

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Has to be read before the new vertices go in, as it is the index the first of them will get.
std::uint32_t base(const Triangles& out) { return static_cast<std::uint32_t>(out.vertices.size()); }

// The corners must run around the outline, because the two triangles share the diagonal from a to
// c.
void quad(Triangles& out, Point a, Point b, Point c, Point d) {
  const std::uint32_t i = base(out);
  out.vertices.insert(out.vertices.end(), {a, b, c, d});
  out.indices.insert(out.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

void triangle(Triangles& out, Point a, Point b, Point c) {
  const std::uint32_t i = base(out);
  out.vertices.insert(out.vertices.end(), {a, b, c});
  out.indices.insert(out.indices.end(), {i, i + 1, i + 2});
}

Point add(Point p, float dx, float dy) { return {p.x + dx, p.y + dy}; }

// A fan around `center` from angle `from` through `sweep` radians at `radius`.
void fan(Triangles& out, Point center, float radius, float from, float sweep) {
  constexpr float kTolerance = 0.1F;
  int n = 2;
  if (radius > kTolerance) {
    // A chord over this angle strays from the arc by at most the tolerance. At radius 10 the step
    // is 2 * acos(0.99), about 0.283 radians, so a half circle takes 12 triangles.
    const float step = 2 * std::acos(1 - kTolerance / radius);
    n = static_cast<int>(std::clamp(std::ceil(std::abs(sweep) / step), 2.0F, 64.0F));
  }
  const std::uint32_t c = base(out);
  out.vertices.push_back(center);
  for (int i = 0; i <= n; ++i) {
    const float angle = from + sweep * static_cast<float>(i) / static_cast<float>(n);
    out.vertices.push_back(add(center, radius * std::cos(angle), radius * std::sin(angle)));
    // The rim vertices follow the center, so rim point i sits at c + i + 1 and forms a triangle
    // with the one before it.
    if (i > 0) out.indices.insert(out.indices.end(), {c, c + i, c + i + 1});
  }
}

}  // namespace

void Tessellator::rectangle(Point p, Size s, Triangles& out) {
  if (!finite(p) || !std::isfinite(s.width) || !std::isfinite(s.height)) return;
  quad(out, p, {p.x + s.width, p.y}, {p.x + s.width, p.y + s.height}, {p.x, p.y + s.height});
}

void Tessellator::add_edges(const Path& path) {
  const auto& points = path.points();
  for (const auto& sub : path.sub_paths()) {
    // Fills close every sub-path; points that are not finite are left out.
    const Point* first = nullptr;
    const Point* previous = nullptr;
    auto edge = [&](const Point& a, const Point& b) {
      // Kept edges have y0 < y1, with the original direction held only in the winding sign; the
      // sweep relies on that order.
      if (a.y == b.y) return;  // horizontal edges bound no span
      if (a.y < b.y) {
        edges_.push_back({a.x, a.y, b.x, b.y, 1});
      } else {
        edges_.push_back({b.x, b.y, a.x, a.y, -1});
      }
    };
    for (std::uint32_t i = sub.first; i < sub.first + sub.count; ++i) {
      const Point& p = points[i];
      // Skipping the point joins its neighbors directly, whereas a stroke breaks there.
      if (!finite(p)) continue;
      if (previous != nullptr) edge(*previous, p);
      if (first == nullptr) first = &p;
      previous = &p;
    }
    // Compares addresses, so a sub-path with one usable point gets no closing edge. If the last
    // point repeats the first, the closing edge has equal heights and is dropped.
    if (first != nullptr && previous != first) edge(*previous, *first);
  }
}

void Tessellator::fill(const Path& path, FillRule rule, Triangles& out) {
  edges_.clear();
  add_edges(path);
  if (edges_.size() < 2) return;

  ys_.clear();
  // With every end height a slab boundary, an active edge spans its slab from top to bottom. A
  // square from y 0 to 10 has the heights 0 and 10, hence one slab, two edges and one quad.
  for (const Edge& e : edges_) ys_.insert(ys_.end(), {e.y0, e.y1});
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
    // Sorting by y0 lets one forward pass over the edges serve all slabs.
    while (next < edges_.size() && edges_[next].y0 <= top) {
      if (edges_[next].y1 > top) active_.push_back(static_cast<std::uint32_t>(next));
      ++next;
    }
    if (active_.size() >= 2) sweep_slab(top, ys_[k + 1], rule, out);
  }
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
      // Edges that meet at the top are ordered by where they are heading, which puts them in their
      // new order after a cut at their crossing.
      return a.top < b.top || (a.top == b.top && a.bottom < b.bottom);
    });
    double cut = bottom;
    const double span = bottom - top;
    for (std::size_t i = 0; i + 1 < crossings_.size(); ++i) {
      const Crossing& a = crossings_[i];
      const Crossing& b = crossings_[i + 1];
      // Only neighbors need checking, since the first crossing in a slab is between adjacent
      // edges. As b starts no further left than a and ends left of it, the divisor below is
      // positive.
      if (!(b.bottom < a.bottom)) continue;
      // With a going from x 0 to 10 and b from 4 to 2, t = 4 / (10 + 2) = 1/3, and both edges are
      // at 3.33 there.
      const double t = (b.top - a.top) / ((a.bottom - a.top) - (b.bottom - b.top));
      const double y = top + t * span;
      // The small margin ignores a crossing at the top itself, such as the one just cut at, which
      // would otherwise yield a slab of almost no height again.
      if (y > top + span * 1e-9 && y < cut) cut = y;
    }
    if (cut < bottom) {
      const double t = (cut - top) / span;
      // Moves the lower ends up to the cut, so the spans stop there; the next round recomputes the
      // edges from the cut down.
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
    // For two nested outlines in the same direction the winding runs 1, 2, 1, 0: nonzero gives one
    // span from first to last edge, even-odd leaves a hole in the middle. The bit test also holds
    // for negative windings.
    const bool now = rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
    if (!inside && now) start = i;
    if (inside && !now) {
      const Crossing& l = crossings_[start];
      const Crossing& r = crossings_[i];
      const auto f = [](double v) { return static_cast<float>(v); };
      // A span may have zero width at one end, as at the tip of a triangle, but not at both.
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
      // Repeated points are dropped because a segment of no length has no direction for its quad
      // or joins.
      if (run_.empty() || !(run_.back() == p)) run_.push_back(p);
    }
    const bool closed = sub.closed && !broken;
    // The closing segment is implied by the index wrapping around, so an explicit repeat of the
    // first point would add an empty segment.
    if (closed && run_.size() > 2 && run_.back() == run_.front()) run_.pop_back();
    stroke_run(run_.data(), run_.size(), closed, shape, out);
  }
}

void Tessellator::stroke_run(const Point* p, std::size_t count, bool closed,
                             const StrokeShape& shape, Triangles& out) {
  if (count < 2) return;
  if (count == 2) closed = false;  // a closed two-point line is the same segment twice
  const float hw = shape.width / 2;
  const std::size_t segments = closed ? count : count - 1;

  struct Dir {
    float dx, dy;  // unit direction
  };
  auto direction = [&](std::size_t i) {
    const Point a = p[i], b = p[(i + 1) % count];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::hypot(dx, dy);
    return len > 0 && std::isfinite(len) ? Dir{dx / len, dy / len} : Dir{0, 0};
  };

  for (std::size_t i = 0; i < segments; ++i) {
    const Dir d = direction(i);
    if (d.dx == 0 && d.dy == 0) continue;
    Point a = p[i], b = p[(i + 1) % count];
    if (!closed && shape.cap == LineCap::Square) {
      // Only the outer ends of an open line grow by half the width; a single segment grows at
      // both.
      if (i == 0) a = add(a, -d.dx * hw, -d.dy * hw);
      if (i + 1 == segments) b = add(b, d.dx * hw, d.dy * hw);
    }
    const float nx = -d.dy * hw, ny = d.dx * hw;
    quad(out, add(a, nx, ny), add(b, nx, ny), add(b, -nx, -ny), add(a, -nx, -ny));
  }

  // Joins fill the wedge on the outer side of each bend.
  const std::size_t first_join = closed ? 0 : 1;
  // A closed line has a join at each point, an open one only at inner points: four points give
  // joins at 1 and 2.
  const std::size_t last_join = closed ? count : count - 1;
  for (std::size_t v = first_join; v < last_join; ++v) {
    const Dir d0 = direction((v + count - 1) % count);
    const Dir d1 = direction(v);
    const float cross = d0.dx * d1.dy - d0.dy * d1.dx;
    const float dot = d0.dx * d1.dx + d0.dy * d1.dy;
    // A full reversal also has a cross product near zero, but its dot product is negative, so it
    // still gets a join.
    if (std::abs(cross) < 1e-6F && dot > 0) continue;  // straight on
    const Point c = p[v];
    // A positive cross product bends the line toward its normal, so the outer side lies opposite.
    // Directions (1,0) then (0,1) have the normals (0,1) and (-1,0), and the outer corners lie at
    // (0,-hw) and (hw,0) from the point.
    const float side = cross > 0 ? -1.0F : 1.0F;
    const float n0x = -d0.dy, n0y = d0.dx, n1x = -d1.dy, n1y = d1.dx;
    const Point outer0 = add(c, side * hw * n0x, side * hw * n0y);
    const Point outer1 = add(c, side * hw * n1x, side * hw * n1y);
    switch (shape.join) {
      case LineJoin::Round: {
        const float from = std::atan2(side * n0y, side * n0x);
        float sweep = std::atan2(side * n1y, side * n1x) - from;
        const float pi = std::numbers::pi_v<float>;
        // Takes the short way round: from 170 to -170 degrees the raw sweep is -340, which becomes
        // 20.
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
          // For a right angle m2 is 2, the length ratio 1.41 and k is half the width, signed by
          // side. Beyond the limit, or when the normals cancel out, the join falls back to a
          // bevel.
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
    const Dir start = direction(0);
    const Dir end = direction(count - 2);
    // Starts at the line's normal and turns half a circle through the backward direction; the end
    // cap starts at the opposite normal and turns through the forward one.
    fan(out, p[0], hw, std::atan2(start.dx, -start.dy), pi);
    fan(out, p[count - 1], hw, std::atan2(-end.dx, end.dy), pi);
  }
}

namespace {

// Scratch space shared by the frames of a thread, as the canvas's frames share theirs.
struct Scratch {
  Tessellator tessellator;
  Triangles triangles;
};

// The reference stays the same for a thread, so a second call empties the triangles of the first.
Scratch& scratch() {
  thread_local Scratch s;
  s.triangles.clear();
  return s;
}

}  // namespace

Frame::Frame(Size size, ui::canvas::MeshSize room) : size_(size), room_(room) {
  items_.reserve(room.items);
}

// Written in place, as the canvas's frame writes its meshes, so that the baseline is the
// algorithm without rims at its best.
void Frame::append(const Triangles& triangles, Color color) {
  if (triangles.indices.empty()) return;
  if (mesh_ == nullptr) {
    auto fresh = std::make_shared<ui::MeshData>();
    fresh->vertices.reserve(std::max(room_.vertices, triangles.vertices.size()));
    fresh->indices.reserve(std::max(room_.indices, triangles.indices.size()));
    // A plain pointer is enough: items_ holds the shared ownership, and the mesh itself stays put
    // when items_ grows.
    mesh_ = fresh.get();
    items_.emplace_back(ui::Mesh{std::move(fresh)});
  }
  // What remains is the reserve for a mesh opened after text: 1000 vertices less 300 leaves 700.
  // The min keeps the unsigned subtraction from wrapping when the estimate was too low.
  room_.vertices -= std::min(room_.vertices, triangles.vertices.size());
  room_.indices -= std::min(room_.indices, triangles.indices.size());
  ui::MeshData& mesh = *mesh_;
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  const std::size_t first_vertex = mesh.vertices.size();
  mesh.vertices.resize(first_vertex + triangles.vertices.size());
  ui::MeshVertex* vertex = mesh.vertices.data() + first_vertex;
  for (std::size_t i = 0; i < triangles.vertices.size(); ++i)
    vertex[i] = {triangles.vertices[i].x, triangles.vertices[i].y, color};
  const std::size_t first_index = mesh.indices.size();
  mesh.indices.resize(first_index + triangles.indices.size());
  std::uint32_t* index = mesh.indices.data() + first_index;
  // Shifts indices that count from 0 to this batch's place in the mesh: after 4 vertices, 0, 1, 2
  // become 4, 5, 6.
  for (std::size_t i = 0; i < triangles.indices.size(); ++i) index[i] = base + triangles.indices[i];
}

void Frame::fill(const Path& path, Color color, FillRule rule) {
  Scratch& s = scratch();
  s.tessellator.fill(path, rule, s.triangles);
  append(s.triangles, color);
}

void Frame::stroke(const Path& path, const StrokeShape& shape, Color color) {
  Scratch& s = scratch();
  s.tessellator.stroke(path, shape, s.triangles);
  append(s.triangles, color);
}

void Frame::fill_rectangle(Point top_left, Size size, Color color) {
  Scratch& s = scratch();
  Tessellator::rectangle(top_left, size, s.triangles);
  append(s.triangles, color);
}

void Frame::fill_text(ui::canvas::Text text) {
  if (!std::isfinite(text.position.x) || !std::isfinite(text.position.y)) return;
  // Later fills then open a new mesh behind the text instead of joining the one in front of it.
  mesh_ = nullptr;
  items_.emplace_back(std::move(text));
}

ui::canvas::Geometry Frame::into_geometry() {
  // The items that own the mesh are about to move out, so the pointer must not outlast them here.
  mesh_ = nullptr;
  return ui::canvas::Geometry(std::move(items_));
}

}  // namespace bench::unfeathered
