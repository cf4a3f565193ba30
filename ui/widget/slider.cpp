/*
 * Converts between pixels and values for the slider and paints it, with no knowledge of the
 * message type. `value_at` turns a pointer position into a value, and `share` turns a value back
 * into the fraction that places the handle. Neither changes any state, and `draw` only reads the
 * drag flag.
 */
#include "ui/widget/slider.hpp"

#include <algorithm>
#include <cmath>

namespace ui::detail::slider {

namespace {

float share(float start, float end, float value) {
  const float span = end - start;
  // An empty range would divide by zero, so the handle rests at the start.
  if (!(span != 0) || !std::isfinite(span)) return 0;
  const float t = (value - start) / span;
  return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

float value_at(Rectangle bounds, float x, float start, float end, float step) {
  if (!(bounds.width > 0) || !std::isfinite(x)) return start;
  const float t = std::clamp((x - bounds.x) / bounds.width, 0.0f, 1.0f);
  float value = start + t * (end - start);
  // With start 0, end 10 and step 4, a raw 10 rounds to 3 steps, giving 12; the clamp below brings
  // it back to 10.
  if (step > 0 && std::isfinite(step)) value = start + std::round((value - start) / step) * step;
  // The bounds are sorted because `start` may exceed `end`.
  return std::clamp(value, std::min(start, end), std::max(start, end));
}

MouseInteraction draw(Renderer& renderer, const Looks& looks, const SliderState& state,
                      Rectangle bounds, Point cursor, float start, float end, float value) {
  const bool hovered = bounds.contains(cursor);
  const SliderStyle& style = state.is_dragging ? looks.dragging
                             : hovered         ? looks.hovered
                                               : looks.active;
  const float middle = std::round(bounds.center().y);
  renderer.fill_quad({{bounds.x, middle - 1, bounds.width, 2}, style.rail_colors.first});
  renderer.fill_quad({{bounds.x, middle + 1, bounds.width, 2}, style.rail_colors.second});

  const float t = share(start, end, value);
  const SliderHandle& handle = style.handle;
  Rectangle box;
  float radius = 0;
  if (const auto* r = std::get_if<HandleShape::Rectangle>(&handle.shape.value)) {
    const float width = std::max(0.0f, r->width);
    // The handle travels the width minus its own: 8 wide on 200, half way is offset 96.
    box = {bounds.x + std::round(t * (bounds.width - width)), bounds.y, width, bounds.height};
    radius = r->border_radius;
  } else {
    radius = std::max(0.0f, std::get<HandleShape::Circle>(handle.shape.value).radius);
    box = {bounds.x + std::round(t * (bounds.width - 2 * radius)), middle - radius, 2 * radius,
           2 * radius};
  }
  renderer.fill_quad({box, handle.color, radius, handle.border_width, handle.border_color});
  return state.is_dragging ? MouseInteraction::Grabbing
         : hovered         ? MouseInteraction::Grab
                           : MouseInteraction::Idle;
}

}  // namespace ui::detail::slider
