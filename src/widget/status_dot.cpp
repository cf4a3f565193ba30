/*
 * Lays out a square of twice the radius and fills it with a quad whose corner radius is that same
 * radius, which makes it a circle: radius 4 gives an 8 x 8 square with corners of 4.
 */
#include "src/widget/status_dot.hpp"

namespace widget {

ui::Node StatusDot::layout(ui::Renderer&, const ui::Limits&) const {
  const float side = 2.0f * static_cast<float>(radius);
  return ui::Node(ui::Size{side, side});
}

ui::MouseInteraction StatusDot::draw(ui::Renderer& renderer, const ui::Defaults&, ui::Layout layout,
                                     ui::Point, const ui::Rectangle&) const {
  renderer.fill_quad(
      {layout.bounds(), color, static_cast<float>(radius), 0, ui::Color::TRANSPARENT});
  return ui::MouseInteraction::Idle;
}

void StatusDot::describe(ui::Description& out, ui::Layout layout) const {
  out.kind = "status_dot";
  out.bounds = layout.bounds();
}

}  // namespace widget
