#include "ui/canvas/canvas.hpp"

#include <vector>

#include "ui/typeset/engine.hpp"

namespace ui::canvas {

namespace {

// Whether a text fits whole in `room` (both in the canvas's coordinates): across, its glyph
// advances; down, from the top of its line to its baseline, where digits and capitals are.
bool fits_whole(Renderer& renderer, const Text& text, Rectangle room) {
  constexpr float kLeeway = 0.5f;  // rounding, never a glyph
  const auto block = renderer.text_engine().layout(text.content, renderer.font_id(text.font),
                                                   text.size, kUnbounded);
  if (block->lines.empty()) return true;
  const Rectangle anchor{text.position.x, text.position.y, 0, 0};
  for (std::size_t i = 0; i < block->lines.size(); ++i) {
    const Point origin =
        typeset::line_origin(*block, i, anchor, text.horizontal_alignment, text.vertical_alignment);
    const float top = i == 0 ? origin.y - block->ascent : origin.y;
    if (origin.x < room.x - kLeeway || origin.x + block->lines[i].width > room.right() + kLeeway ||
        top < room.y - kLeeway || origin.y > room.bottom() + kLeeway)
      return false;
  }
  return true;
}

}  // namespace

void draw_geometry(Renderer& renderer, const Geometry& geometry, Rectangle bounds) {
  const Vector origin{bounds.x, bounds.y};
  // Where texts may go: the bounds, then each clip in force. A text that does not fit whole is
  // left out; cut at an edge, what shows of it would read as another word or number.
  std::vector<Rectangle> rooms{Rectangle{0, 0, bounds.width, bounds.height}};
  // Clips are placed outside the translation, so their bounds never depend on how the display
  // list's consumer combines the two.
  renderer.push_translate(origin);
  for (const Item& item : geometry.items()) {
    if (const auto* mesh = std::get_if<ui::Mesh>(&item)) {
      renderer.draw_mesh(mesh->data);
    } else if (const auto* text = std::get_if<Text>(&item)) {
      if (!fits_whole(renderer, *text, rooms.back())) continue;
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
