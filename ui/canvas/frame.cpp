#include "ui/canvas/frame.hpp"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace ui::canvas {

namespace {

// Scratch space shared by the frames of a thread, so redrawing allocates only while it grows.
struct Scratch {
  Tessellator tessellator;
  Triangles triangles;
};

Scratch& scratch() {
  thread_local Scratch s;
  s.triangles.clear();
  return s;
}

}  // namespace

Frame::Frame(Size size, MeshSize room) : size_(size), room_(room) { items_.reserve(room.items); }

MeshSize Frame::recorded(const Geometry& geometry) {
  MeshSize total;
  total.items = geometry.items().size();
  for (const Item& item : geometry.items()) {
    if (const auto* mesh = std::get_if<ui::Mesh>(&item); mesh && mesh->data) {
      total.vertices += mesh->data->vertices.size();
      total.indices += mesh->data->indices.size();
    }
  }
  return total;
}

void Frame::append(const Triangles& triangles, Color color) {
  if (triangles.indices.empty()) return;
  if (mesh_ == nullptr) {
    auto fresh = std::make_shared<MeshData>();
    // A new mesh takes the room the previous drawing needed beyond what is recorded so far, so
    // meshes split by texts fill without growing step by step too.
    fresh->vertices.reserve(std::max(room_.vertices, triangles.vertices.size()));
    fresh->indices.reserve(std::max(room_.indices, triangles.indices.size()));
    mesh_ = fresh.get();
    items_.emplace_back(ui::Mesh{std::move(fresh)});
  }
  room_.vertices -= std::min(room_.vertices, triangles.vertices.size());
  room_.indices -= std::min(room_.indices, triangles.indices.size());
  // The lists grow once per call and are written in place from the triangles: an append per
  // element is a call when the compiler keeps vector growth out of line, and this runs for every
  // vertex drawn.
  MeshData& mesh = *mesh_;
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  const Point offset = offset_;
  const auto placed = std::views::transform(triangles.vertices, [offset, color](const Point& p) {
    return MeshVertex{p.x + offset.x, p.y + offset.y, color};
  });
  mesh.vertices.insert(mesh.vertices.end(), placed.begin(), placed.end());
  const auto shifted =
      std::views::transform(triangles.indices, [base](std::uint32_t i) { return base + i; });
  mesh.indices.insert(mesh.indices.end(), shifted.begin(), shifted.end());
}

void Frame::fill(const Path& path, const Fill& fill) {
  Scratch& s = scratch();
  s.tessellator.fill(path, fill.rule, s.triangles);
  append(s.triangles, fill.color);
}

void Frame::stroke(const Path& path, const Stroke& stroke) {
  Scratch& s = scratch();
  s.tessellator.stroke(path, {stroke.width, stroke.line_cap, stroke.line_join}, s.triangles);
  append(s.triangles, stroke.color);
}

void Frame::fill_rectangle(Point top_left, Size size, const Fill& fill) {
  Scratch& s = scratch();
  Tessellator::rectangle(top_left, size, s.triangles);
  append(s.triangles, fill.color);
}

void Frame::fill_text(Text text) {
  if (!std::isfinite(text.position.x) || !std::isfinite(text.position.y)) return;
  text.position.x += offset_.x;
  text.position.y += offset_.y;
  close_mesh();
  items_.emplace_back(std::move(text));
}

}  // namespace ui::canvas
