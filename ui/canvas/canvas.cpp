#include "ui/canvas/canvas.hpp"

#include <algorithm>
#include <vector>

#include "ui/typeset/engine.hpp"

namespace ui::canvas {

TextExtent text_extent(const Renderer& renderer, const Text& text) {
  const auto block = renderer.text_engine().layout(text.content, renderer.font_id(text.font),
                                                   text.size, kUnbounded);
  if (block->lines.empty()) return {};
  const Rectangle anchor{0, 0, 0, 0};
  TextExtent out{.left = kUnbounded, .top = 0, .right = -kUnbounded, .bottom = 0};
  for (std::size_t i = 0; i < block->lines.size(); ++i) {
    const Point origin =
        typeset::line_origin(*block, i, anchor, text.horizontal_alignment, text.vertical_alignment);
    out.left = std::min(out.left, origin.x);
    out.right = std::max(out.right, origin.x + block->lines[i].width);
    if (i == 0) out.top = origin.y - block->ascent;
    out.bottom = origin.y;
  }
  return out;
}

bool fits_whole(const TextExtent& extent, Point position, Rectangle room) {
  constexpr float kLeeway = 0.5f;  // rounding, never a glyph
  return position.x + extent.left >= room.x - kLeeway &&
         position.x + extent.right <= room.right() + kLeeway &&
         position.y + extent.top >= room.y - kLeeway &&
         position.y + extent.bottom <= room.bottom() + kLeeway;
}

void draw_geometry(Renderer& renderer, const Geometry& geometry, Rectangle bounds) {
  const Vector origin{bounds.x, bounds.y};
  // Where texts may go: the bounds, then each clip in force. A text that does not fit whole is
  // left out; cut at an edge, what shows of it would read as another word or number. The list
  // keeps its storage from one draw to the next.
  thread_local std::vector<Rectangle> rooms;
  rooms.assign(1, Rectangle{0, 0, bounds.width, bounds.height});
  // Clips are placed outside the translation, so their bounds never depend on how the display
  // list's consumer combines the two.
  renderer.push_translate(origin);
  for (const Item& item : geometry.items()) {
    if (const auto* mesh = std::get_if<ui::Mesh>(&item)) {
      renderer.draw_mesh(mesh->data);
    } else if (const auto* text = std::get_if<Text>(&item)) {
      const TextExtent extent = text->extent ? *text->extent : text_extent(renderer, *text);
      if (!fits_whole(extent, text->position, rooms.back())) continue;
      // A box of no size: the alignments anchor the text at its position.
      renderer.fill_text({.content = text->content,
                          .bounds = {text->position.x, text->position.y, 0, 0},
                          .color = text->color,
                          .size = text->size,
                          .font = text->font,
                          .horizontal = text->horizontal_alignment,
                          .vertical = text->vertical_alignment,
                          .wrap = false});
    } else if (const auto* clip = std::get_if<Clip>(&item)) {
      rooms.push_back(rooms.back().intersection(clip->bounds));
      renderer.pop_translate();
      renderer.push_clip(clip->bounds.translate(origin));
      renderer.push_translate(origin);
    } else {
      if (rooms.size() > 1) rooms.pop_back();
      renderer.pop_translate();
      renderer.pop_clip();
      renderer.push_translate(origin);
    }
  }
  renderer.pop_translate();
}

}  // namespace ui::canvas
