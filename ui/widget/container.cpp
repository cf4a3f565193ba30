/*
 * Draws a container's box as one quad, or nothing when it has neither a background nor a border
 * that would show.
 */
#include "ui/widget/container.hpp"

namespace ui::detail {

void draw_container_background(Renderer& renderer, const ContainerStyle& style, Rectangle bounds) {
  bool border = style.border_width > 0 && style.border_color.a > 0;
  if (!style.background && !border) return;
  renderer.fill_quad({bounds, style.background.value_or(Color::TRANSPARENT), style.border_radius,
                      style.border_width, border ? style.border_color : Color::TRANSPARENT});
}

}  // namespace ui::detail
