#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ui/canvas/point.hpp"
#include "ui/canvas/style.hpp"
#include "ui/font.hpp"

namespace ui::canvas {

// A coloured vertex of a mesh; colours are straight-alpha sRGB.
struct Vertex {
  Point position;
  Color color;
};

// Triangles drawn in one go, in the frame's coordinates.
struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
};

// A text anchored by its alignment: Right puts the text's right edge at `position`.
struct Text {
  std::string content;
  Point position;
  Color color{0, 0, 0, 1};
  float size = 16;
  Font font = Font::DEFAULT;
  HorizontalAlignment horizontal_alignment = HorizontalAlignment::Left;
  VerticalAlignment vertical_alignment = VerticalAlignment::Top;
};

// The items between a Clip and its EndClip are cut to the clip's bounds.
struct Clip {
  Point top_left;
  Size size;
};
struct EndClip {};

using Item = std::variant<Mesh, Text, Clip, EndClip>;

// What a frame recorded, in drawing order. Immutable and cheap to copy: copies share the
// recorded items, so a cache hands the same geometry out frame after frame.
class Geometry {
 public:
  Geometry() = default;
  explicit Geometry(std::vector<Item> items)
      : items_(std::make_shared<const std::vector<Item>>(std::move(items))) {}

  const std::vector<Item>& items() const {
    static const std::vector<Item> kNone;
    return items_ ? *items_ : kNone;
  }
  bool empty() const { return items().empty(); }
  // Whether both share the same recording (a cache hit hands out the same one).
  bool same(const Geometry& other) const { return items_ == other.items_; }

 private:
  std::shared_ptr<const std::vector<Item>> items_;
};

}  // namespace ui::canvas
