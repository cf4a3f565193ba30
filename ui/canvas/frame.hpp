#pragma once
#include <vector>

#include "ui/canvas/geometry.hpp"
#include "ui/canvas/path.hpp"
#include "ui/canvas/style.hpp"
#include "ui/canvas/tessellator.hpp"

namespace ui::canvas {

// Whether fills and strokes get a feathered rim. It smooths their edges where the renderer takes
// one sample per pixel; where it takes several, it smooths them itself and the rim is only cost.
// On until the program knows its renderer; set before anything is drawn (caches drawn the other
// way are drawn again).
void set_feathered_edges(bool feathered);
bool feathered_edges();

// How many vertices and indices a drawing's meshes hold, and how many items it recorded.
struct MeshSize {
  std::size_t vertices = 0;
  std::size_t indices = 0;
  std::size_t items = 0;
};

// A recording surface of a given size. Operations are kept in the order they are made;
// consecutive fills and strokes share one mesh so a frame draws in few calls.
class Frame {
 public:
  // `room`: what the meshes of an earlier drawing of the same thing held, reserved up front.
  explicit Frame(Size size, MeshSize room = {});
  static MeshSize recorded(const Geometry& geometry);

  float width() const { return size_.width; }
  float height() const { return size_.height; }
  Size size() const { return size_; }
  Point center() const { return {size_.width / 2, size_.height / 2}; }

  void fill(const Path& path, const Fill& fill);
  void stroke(const Path& path, const Stroke& stroke);
  void fill_rectangle(Point top_left, Size size, const Fill& fill);
  void fill_text(Text text);

  // Moves the origin of what follows.
  void translate(Point by) {
    offset_.x += by.x;
    offset_.y += by.y;
  }
  // Runs `draw` and then puts the origin back where it was.
  template <typename F>
  void with_save(F&& draw) {
    const Point saved = offset_;
    draw(*this);
    offset_ = saved;
  }
  // Runs `draw` with the origin at `top_left` and everything it draws cut to the region.
  template <typename F>
  void with_clip(Point top_left, Size size, F&& draw) {
    const Point saved = offset_;
    close_mesh();
    items_.emplace_back(
        Clip{{offset_.x + top_left.x, offset_.y + top_left.y, size.width, size.height}});
    translate(top_left);
    draw(*this);
    offset_ = saved;
    close_mesh();
    items_.emplace_back(EndClip{});
  }

  Geometry into_geometry() {
    close_mesh();
    return Geometry(std::move(items_));
  }

 private:
  void append(const Triangles& triangles, Color color);
  // Ends the mesh being filled, so what follows comes after it.
  void close_mesh() { mesh_ = nullptr; }

  Size size_;
  MeshSize room_;
  Feather feather_;
  Point offset_;
  std::vector<Item> items_;
  MeshData* mesh_ = nullptr;  // the last item while it is a mesh still taking triangles
};

}  // namespace ui::canvas
