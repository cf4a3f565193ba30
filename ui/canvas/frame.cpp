#include "ui/canvas/frame.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ui::canvas {

namespace {

// The rim that fades the slanted edges of fills and strokes out, half a pixel wide: they look
// smooth where the renderer takes one sample per pixel. Edges along the axes show no steps and
// stay sharp without one; charts draw most of theirs so.
constexpr Feather kFeather{0.5F, false};

std::atomic<bool> feathered{true};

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

// Room for `more` elements at the end of `list`, growing it as push_back would.
template <class T>
void make_room(std::vector<T>& list, std::size_t more) {
  const std::size_t needed = list.size() + more;
  if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
}

}  // namespace

void set_feathered_edges(bool on) { feathered.store(on, std::memory_order_relaxed); }
bool feathered_edges() { return feathered.load(std::memory_order_relaxed); }

Frame::Frame(Size size, MeshSize room)
    : size_(size), room_(room), feather_(feathered_edges() ? kFeather : Feather{}) {
  items_.reserve(room.items);
}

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

// Flattened: this runs for every vertex drawn, and -O2 keeps push_back's room check out of line.
[[gnu::flatten]] void Frame::append(const Triangles& triangles, Color color) {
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
  // The lists grow at most once per call, then take the triangles element by element: resizing
  // would first fill the new room with zeros only to overwrite it.
  MeshData& mesh = *mesh_;
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  make_room(mesh.vertices, triangles.vertices.size());
  const Point at = offset_;
  if (triangles.coverage.empty()) {
    for (const Point& p : triangles.vertices)
      mesh.vertices.push_back({p.x + at.x, p.y + at.y, color});
  } else {
    for (std::size_t i = 0; i < triangles.vertices.size(); ++i) {
      const Point& p = triangles.vertices[i];
      mesh.vertices.push_back(
          {p.x + at.x, p.y + at.y, color.with_alpha(color.a * triangles.coverage[i])});
    }
  }
  make_room(mesh.indices, triangles.indices.size());
  for (const std::uint32_t index : triangles.indices) mesh.indices.push_back(base + index);
}

void Frame::fill(const Path& path, const Fill& fill) {
  Scratch& s = scratch();
  s.tessellator.fill(path, fill.rule, s.triangles, feather_);
  append(s.triangles, fill.color);
}

void Frame::stroke(const Path& path, const Stroke& stroke) {
  Scratch& s = scratch();
  s.tessellator.stroke(path,
                       {.width = stroke.width,
                        .cap = stroke.line_cap,
                        .join = stroke.line_join,
                        .feather = feather_},
                       s.triangles);
  append(s.triangles, stroke.color);
}

void Frame::fill_rectangle(Point top_left, Size size, const Fill& fill) {
  Scratch& s = scratch();
  Tessellator::rectangle(top_left, size, s.triangles, feather_);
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
