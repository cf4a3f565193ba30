#pragma once
// The canvas as it tessellated and recorded before edges were feathered: no rim, one colour per
// mesh vertex. Kept as the baseline that the canvas and chart benchmarks measure against in the
// same run, so that what the rims cost shows as a ratio on a busy machine too.
#include <cstdint>
#include <vector>

#include "ui/canvas/frame.hpp"

namespace bench::unfeathered {

using ui::Color;
using ui::Point;
using ui::Size;
using ui::canvas::FillRule;
using ui::canvas::LineCap;
using ui::canvas::LineJoin;
using ui::canvas::Path;

struct Triangles {
  std::vector<Point> vertices;
  std::vector<std::uint32_t> indices;
  void clear() {
    vertices.clear();
    indices.clear();
  }
};

struct StrokeShape {
  float width = 1;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  float miter_limit = 4;
};

class Tessellator {
 public:
  void fill(const Path& path, FillRule rule, Triangles& out);
  void stroke(const Path& path, const StrokeShape& shape, Triangles& out);
  static void rectangle(Point top_left, Size size, Triangles& out);

 private:
  struct Edge {
    double x0, y0, x1, y1;
    int winding;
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

  std::vector<Edge> edges_;
  std::vector<double> ys_;
  std::vector<std::uint32_t> active_;
  std::vector<Crossing> crossings_;
  std::vector<Point> run_;
};

// Records as the canvas frame did: consecutive fills and strokes share a mesh, texts split them.
class Frame {
 public:
  explicit Frame(Size size, ui::canvas::MeshSize room = {});
  Size size() const { return size_; }
  void fill(const Path& path, Color color, FillRule rule = FillRule::NonZero);
  void stroke(const Path& path, const StrokeShape& shape, Color color);
  void fill_rectangle(Point top_left, Size size, Color color);
  void fill_text(ui::canvas::Text text);
  ui::canvas::Geometry into_geometry();

 private:
  void append(const Triangles& triangles, Color color);

  Size size_;
  ui::canvas::MeshSize room_;
  std::vector<ui::canvas::Item> items_;
  ui::MeshData* mesh_ = nullptr;
};

}  // namespace bench::unfeathered
