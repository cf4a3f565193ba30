/*
 * Draws the pieces of a table through the renderer, keeping no state between calls.
 */
#include "src/visualization/table_widget.hpp"

namespace visualization {

float table_char_width(ui::Renderer& renderer) {
  return renderer
      .measure("0", kTableTextSize, ui::Font::DEFAULT, {ui::kUnbounded, ui::kUnbounded}, false)
      .width;
}

void table_text(ui::Renderer& renderer, std::string_view content, float x, float y, float box_width,
                ui::Color color, ui::HorizontalAlignment alignment) {
  // The box is given by its left edge, so the anchor is turned into one: with x = 100 and
  // box_width = 40 it starts at 60 for Right, 80 for Center and 100 otherwise.
  float left = alignment == ui::HorizontalAlignment::Right    ? x - box_width
               : alignment == ui::HorizontalAlignment::Center ? x - box_width / 2
                                                              : x;
  ui::TextSpec spec;
  spec.content = content;
  spec.bounds = {left, y, box_width, kTableTextSize};
  spec.color = color;
  spec.size = kTableTextSize;
  spec.horizontal = alignment;
  spec.vertical = ui::VerticalAlignment::Top;
  spec.wrap = false;
  renderer.fill_text(spec);
}

void filled_rectangle(ui::Renderer& renderer, ui::Rectangle bounds, ui::Color color) {
  // A side of zero passes, so such a quad still reaches the renderer.
  if (!bounds.is_finite() || bounds.width < 0 || bounds.height < 0) return;
  renderer.fill_quad(ui::Quad{bounds, color});
}

}  // namespace visualization
