#include "ui/canvas/canvas.hpp"

namespace ui::canvas {

void draw_geometry(Renderer& renderer, const Geometry& geometry, Vector origin) {
  // Clips are placed outside the translation, so their bounds never depend on how the display
  // list's consumer combines the two.
  renderer.push_translate(origin);
  for (const Item& item : geometry.items()) {
    if (const auto* mesh = std::get_if<ui::Mesh>(&item)) {
      renderer.draw_mesh(mesh->data);
    } else if (const auto* text = std::get_if<Text>(&item)) {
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
      renderer.pop_translate();
      renderer.push_clip(clip->bounds.translate(origin));
      renderer.push_translate(origin);
    } else {
      renderer.pop_translate();
      renderer.pop_clip();
      renderer.push_translate(origin);
    }
  }
  renderer.pop_translate();
}

}  // namespace ui::canvas
