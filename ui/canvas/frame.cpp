#include "ui/canvas/frame.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <type_traits>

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

// Element `i` of a list is `make(i)`: a vector takes such a list with one range insert, which
// grows it once and constructs each element in place, where a push_back per element checks for
// room each time and resizing first would fill the room with zeros only to overwrite them.
template <class Make>
class Made {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::invoke_result_t<const Make&, std::size_t>;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = value_type;

  Made(const Make& make, std::size_t i) : make_(&make), i_(i) {}
  value_type operator*() const { return (*make_)(i_); }
  Made& operator++() {
    ++i_;
    return *this;
  }
  Made operator++(int) {
    Made before = *this;
    ++i_;
    return before;
  }
  bool operator==(const Made& other) const { return i_ == other.i_; }

 private:
  const Make* make_;
  std::size_t i_;
};

template <class T, class Make>
void append_made(std::vector<T>& list, std::size_t count, const Make& make) {
  list.insert(list.end(), Made<Make>(make, 0), Made<Make>(make, count));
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
  MeshData& mesh = *mesh_;
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  const Point at = offset_;
  const std::vector<Point>& points = triangles.vertices;
  if (triangles.coverage.empty()) {
    append_made(mesh.vertices, points.size(), [&](std::size_t i) {
      return MeshVertex{points[i].x + at.x, points[i].y + at.y, color};
    });
  } else {
    const std::vector<float>& coverage = triangles.coverage;
    append_made(mesh.vertices, points.size(), [&](std::size_t i) {
      return MeshVertex{points[i].x + at.x, points[i].y + at.y,
                        color.with_alpha(color.a * coverage[i])};
    });
  }
  const std::vector<std::uint32_t>& indices = triangles.indices;
  append_made(mesh.indices, indices.size(), [&](std::size_t i) { return base + indices[i]; });
}

void Frame::fill(const Path& path, const Fill& fill) {
  Scratch& s = scratch();
  s.tessellator.fill(path, fill.rule, s.triangles, fill.rims ? feather_ : Feather{});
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
