/*
 * Measures and draws a checkbox without knowing the message type, so one copy of this code serves
 * every Checkbox template. The layout asks for a box, a gap and one unwrapped line of text, and
 * draw later splits its bounds the same way, so both need the same box, spacing, text size and
 * font. Neither keeps state: hover is worked out from the cursor at each draw.
 */
#include "ui/widget/checkbox.hpp"

#include <algorithm>
#include <cmath>

#include "ui/canvas/tessellator.hpp"

namespace ui::detail::checkbox {

ui::Node layout(Renderer& renderer, const Limits& limits, Length width, const std::string& label,
                float box, float spacing, float text_size, Font font) {
  const Size text = renderer.measure(label, text_size, font, {kUnbounded, kUnbounded}, false);
  // The taller of box and text sets the height: box 20, spacing 15 and text 60 by 16 ask for 95 by
  // 20.
  const Size intrinsic{box + spacing + text.width, std::max(box, text.height)};
  return ui::Node(limits.width(width).height(Length::Shrink).resolve(intrinsic));
}

MouseInteraction draw(Renderer& renderer, const Defaults& defaults, const Looks& looks,
                      bool checked, const std::string& label, Layout layout, Point cursor,
                      float box, float spacing, float text_size, Font font,
                      std::optional<Color> text_color) {
  const Rectangle bounds = layout.bounds();
  const bool hovered = bounds.contains(cursor);
  const CheckboxStyle& style = hovered ? looks.hovered : looks.active;
  // Rounding keeps the top edge on a whole coordinate: with bounds at y 0, height 27 and box 20,
  // 3.5 becomes 4.
  const Rectangle square{bounds.x, std::round(bounds.center().y - box / 2), box, box};
  renderer.fill_quad(
      {square, style.background, style.border_radius, style.border_width, style.border_color});
  if (checked && box > 0) {
    // A tick drawn as a stroked path, so it needs no glyph of any font.
    canvas::Path tick;
    tick.move_to({square.x + box * 0.22f, square.y + box * 0.52f})
        .line_to({square.x + box * 0.42f, square.y + box * 0.72f})
        .line_to({square.x + box * 0.78f, square.y + box * 0.30f});
    canvas::Tessellator tessellator;
    canvas::Triangles triangles;
    tessellator.stroke(tick, {box / 8, canvas::LineCap::Butt, canvas::LineJoin::Miter}, triangles);
    auto mesh = std::make_shared<MeshData>();
    // The indices count into this list, so the vertices must keep the tessellator's order.
    for (Point p : triangles.vertices) mesh->vertices.push_back({p.x, p.y, style.checkmark_color});
    mesh->indices = std::move(triangles.indices);
    renderer.draw_mesh(std::move(mesh));
  }
  renderer.fill_text(
      {.content = label,
       .bounds = {square.right() + spacing, bounds.y,
                  std::max(0.0f, bounds.right() - square.right() - spacing), bounds.height},
       .color = text_color.value_or(defaults.text_color),
       .size = text_size,
       .font = font,
       .vertical = VerticalAlignment::Center,
       .wrap = false});
  return hovered ? MouseInteraction::Pointer : MouseInteraction::Idle;
}

}  // namespace ui::detail::checkbox
