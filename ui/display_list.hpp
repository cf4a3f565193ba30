#pragma once
// What a view draws: a flat list of primitives per layer, consumed by the GL backend and read by
// tests. Clip and translation come in push/pop pairs so a pass needs no tree allocations; the
// texts' bytes live in one pool per list, wiped when it held a secret.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/geometry.hpp"
#include "ui/layout.hpp"
#include "ui/wipe.hpp"

namespace ui {

using FontId = std::uint16_t;

// A rectangle with a background, rounded corners (a radius of half the side gives a circle) and a
// border drawn inside the bounds.
struct Quad {
  Rectangle bounds;
  Color background = Color::TRANSPARENT;
  float border_radius = 0;
  float border_width = 0;
  Color border_color = Color::TRANSPARENT;
};

// A text laid out inside `bounds`: lines wrap at the box width when `wrap` is set, and the block
// is placed in the box by the alignments. Texts are not clipped to their box.
struct TextRun {
  Rectangle bounds;
  std::uint32_t offset = 0;  // bytes in the list's text pool
  std::uint32_t length = 0;
  Color color = Color::BLACK;
  float size = 16;
  FontId font = 0;
  HorizontalAlignment horizontal = HorizontalAlignment::Left;
  VerticalAlignment vertical = VerticalAlignment::Top;
  bool wrap = true;
  bool secret = false;  // a password or code: shaped without the text cache
};

// Triangles with a colour per vertex, shared so that cached geometry is drawn without copies.
// A triangle whose last vertex has a negative alpha is a coverage ramp (a line with its rims):
// its alpha is the colour's alpha times -(1 + r), r interpolated across it, and it is drawn with
// r of the colour where r is at most one half and all of it beyond (ui/canvas/tessellator.hpp).
struct MeshVertex {
  float x = 0;
  float y = 0;
  Color color;
};
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};
struct Mesh {
  std::shared_ptr<const MeshData> data;
};

struct PushClip {
  Rectangle bounds;
};
struct PopClip {};
struct PushTranslate {
  Vector offset;
};
struct PopTranslate {};

using Primitive = std::variant<Quad, TextRun, Mesh, PushClip, PopClip, PushTranslate, PopTranslate>;

enum class Layer : std::uint8_t { Base, Overlay };

class DisplayList {
 public:
  DisplayList() = default;
  DisplayList(DisplayList&&) = default;
  DisplayList& operator=(DisplayList&&) = default;
  ~DisplayList() {
    if (secret_) wipe(pool_);
  }

  void clear() {
    for (auto& l : layers_) l.clear();
    if (secret_) {
      wipe(pool_);
      secret_ = false;
    } else {
      pool_.clear();
    }
  }
  void push(Layer layer, Primitive p) { layers_[static_cast<int>(layer)].push_back(std::move(p)); }
  std::uint32_t store_text(std::string_view text, bool secret = false) {
    auto offset = static_cast<std::uint32_t>(pool_.size());
    // Growing frees the old buffer as it is: one that holds a secret is wiped first.
    if (secret_ && pool_.size() + text.size() > pool_.capacity()) {
      std::string grown;
      grown.reserve(std::max(2 * pool_.capacity(), pool_.size() + text.size()));
      grown.append(pool_);
      wipe(pool_);
      pool_ = std::move(grown);
    }
    pool_.append(text);
    secret_ = secret_ || secret;
    return offset;
  }

  std::span<const Primitive> layer(Layer layer) const { return layers_[static_cast<int>(layer)]; }
  std::string_view text(const TextRun& run) const {
    return std::string_view(pool_).substr(run.offset, run.length);
  }
  std::size_t size() const { return layers_[0].size() + layers_[1].size(); }

 private:
  std::vector<Primitive> layers_[2];
  std::string pool_;
  bool secret_ = false;  // the pool held a secret since it was last wiped
};

}  // namespace ui
