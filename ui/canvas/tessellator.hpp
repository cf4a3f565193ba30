#pragma once
#include <cstdint>
#include <vector>

#include "ui/canvas/path.hpp"

namespace ui::canvas {

// Which areas of a self-overlapping path are inside.
enum class FillRule : std::uint8_t { NonZero, EvenOdd };
enum class LineCap : std::uint8_t { Butt, Square, Round };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

// Indexed triangles in the frame's coordinates, with how much of its colour each vertex takes:
// 1 inside the shape, falling to 0 across a feathered rim around it.
//
// A line's body and the rims along its sides are one strip, whose coverage is a ramp: a vertex
// on a ramp holds -(1 + r), r rising from 0 on the rims' outer sides at half a unit a rim width
// inwards, and where r passes one half (the line's sides) the line takes all of its colour.
// Read per pixel, one ramp gives the rim's fade and the body's whole colour from the same three
// vertices, where separate rims would need their own. Every triangle with ramp vertices has
// only ramp vertices, the last of them on an outer side (r = 0).
struct Triangles {
  std::vector<Point> vertices;
  // One per vertex once a rim has been added; empty while every vertex takes all of its colour,
  // so that shapes without a rim cost nothing for it.
  std::vector<float> coverage;
  std::vector<std::uint32_t> indices;
  void clear() {
    vertices.clear();
    coverage.clear();
    indices.clear();
  }
  float coverage_of(std::size_t vertex) const { return coverage.empty() ? 1.0F : coverage[vertex]; }
};

// The rim a shape may get around its edges, so that they look smooth where the renderer does not
// smooth them itself (one sample per pixel): half the edge's pixel is covered on the edge, none
// `width` further out. The shape itself is drawn as before, so edges on pixel boundaries stay
// sharp.
struct Feather {
  float width = 0;  // 0 for none
  // Whether edges that run along an axis get a rim too. Such an edge shows no steps without one:
  // its fade, narrower than a pixel, lies within one row or column of pixels and only moves the
  // edge by a fraction of a pixel (not at all where the edge lies on a pixel boundary).
  bool along_axes = true;

  constexpr Feather() = default;
  constexpr Feather(float width, bool along_axes = true)  // NOLINT: a width is a rim
      : width(width), along_axes(along_axes) {}
};

struct StrokeShape {
  float width = 1;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  // Beyond this ratio of miter length to half the width a miter join becomes a bevel.
  float miter_limit = 4;
  Feather feather = {};  // the rim along the line's sides
};

// Turns paths into triangles. Keeps its scratch buffers between calls, so a frame that
// tessellates many paths allocates only while its buffers grow.
// Points that are not finite are left out: a fill skips them, a stroke breaks its line there.
class Tessellator {
 public:
  // `feather`: the rim around each closed outline.
  void fill(const Path& path, FillRule rule, Triangles& out, Feather feather = {});
  void stroke(const Path& path, const StrokeShape& shape, Triangles& out);
  static void rectangle(Point top_left, Size size, Triangles& out, Feather feather = {});

 private:
  struct Direction {
    float dx, dy;  // unit length; both 0 for a segment of no length
  };
  struct Edge {
    double x0, y0, x1, y1;
    int winding;  // +1 for an edge that ran downwards, -1 for upwards
    double x_at(double y) const { return x0 + (y - y0) * (x1 - x0) / (y1 - y0); }
  };
  struct Crossing {
    double top, bottom;
    int winding;
  };
  void add_edges(const Path& path);
  void sweep_slab(double top, double bottom, FillRule rule, Triangles& out);
  void emit_spans(double top, double bottom, FillRule rule, Triangles& out);
  void stroke_run(const Point* points, std::size_t count, bool closed, const StrokeShape& shape,
                  Triangles& out);
  void feather_outlines(const Path& path, Feather feather, Triangles& out);
  void feather_ring(const Point* points, std::size_t count, Feather feather, Triangles& out);

  std::vector<Edge> edges_;
  std::vector<double> ys_;
  std::vector<std::uint32_t> active_;
  std::vector<Crossing> crossings_;
  std::vector<Point> run_;
  std::vector<Direction> directions_;  // of a run's segments, or an outline's outward normals
  std::vector<Point> miters_;          // an outline's corner offsets, one rim width long
};

}  // namespace ui::canvas
