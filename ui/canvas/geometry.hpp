#pragma once
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/display_list.hpp"
#include "ui/font.hpp"
#include "ui/geometry.hpp"
#include "ui/layout.hpp"

namespace ui::canvas {

// Where a text's glyphs reach from its position, as its alignments place its lines: across,
// their advances; down, from the top of its first line to the baseline of its last (the height
// of its digits and capitals).
struct TextExtent {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

// A text anchored by its alignment: Right puts the text's right edge at `position`, Center
// its middle, and likewise vertically.
struct Text {
  std::string content;
  Point position;
  Color color = Color::BLACK;
  float size = 16;
  Font font = Font::DEFAULT;
  HorizontalAlignment horizontal_alignment = HorizontalAlignment::Left;
  VerticalAlignment vertical_alignment = VerticalAlignment::Top;
  // Measured when it was recorded, so that redrawing the recording lays nothing out again;
  // without it the text is measured wherever it is drawn.
  std::optional<TextExtent> extent = std::nullopt;
};

// The items between a Clip and its EndClip are cut to the clip's bounds.
struct Clip {
  Rectangle bounds;
};
struct EndClip {};

// Meshes are shared with the display list, so drawing a cached geometry copies no vertices.
using Item = std::variant<ui::Mesh, Text, Clip, EndClip>;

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
