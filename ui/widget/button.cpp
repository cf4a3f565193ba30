/*
 * Turns mouse events into button events and paints the button's frame, independent of the message
 * type. Both functions work on the caller's ButtonState: a left press sets is_pressed, the next
 * left release clears it, and drawing reads it to pick a style.
 */
#include "ui/widget/button.hpp"

namespace ui::detail {

ButtonEvent button_event(ButtonState& state, bool enabled, const Event& event, Rectangle bounds,
                         Point cursor) {
  const auto* mouse_event = std::get_if<mouse::Event>(&event);
  if (!mouse_event) return ButtonEvent::None;
  if (const auto* press = std::get_if<mouse::ButtonPressed>(mouse_event)) {
    if (press->button != MouseButton::Left || !enabled || !bounds.contains(cursor))
      return ButtonEvent::None;
    state.is_pressed = true;
    return ButtonEvent::Pressed;
  }
  if (const auto* release = std::get_if<mouse::ButtonReleased>(mouse_event)) {
    // Without a press begun here, a release is ignored, so dragging onto the button cannot click
    // it.
    if (release->button != MouseButton::Left || !state.is_pressed) return ButtonEvent::None;
    state.is_pressed = false;
    // Clicked must imply enabled, because Button dereferences its optional message on Clicked.
    if (!enabled) return ButtonEvent::Released;
    return bounds.contains(cursor) ? ButtonEvent::Clicked : ButtonEvent::Released;
  }
  return ButtonEvent::None;
}

MouseInteraction draw_button_frame(Renderer& renderer, const ButtonLooks& looks,
                                   const ButtonState& state, bool enabled, Rectangle bounds,
                                   Point cursor, ButtonStyle& chosen) {
  bool hovered = bounds.contains(cursor);
  // The order matters: a held button keeps its pressed look even after the cursor leaves it. The
  // caller takes the text colour from chosen.
  chosen = !enabled           ? looks.disabled
           : state.is_pressed ? looks.pressed
           : hovered          ? looks.hovered
                              : looks.active;
  // A border of width 2 with alpha 0 counts as none.
  bool border = chosen.border_width > 0 && chosen.border_color.a > 0;
  if (chosen.background || border) {
    // A shadow only makes sense under a filled button.
    if (chosen.background && (chosen.shadow_offset.x != 0 || chosen.shadow_offset.y != 0)) {
      renderer.fill_quad({bounds.translate(chosen.shadow_offset), Color{0, 0, 0, 0.5f},
                          chosen.border_radius, 0, Color::TRANSPARENT});
    }
    renderer.fill_quad({bounds, chosen.background.value_or(Color::TRANSPARENT),
                        chosen.border_radius, chosen.border_width,
                        border ? chosen.border_color : Color::TRANSPARENT});
  }
  return hovered && enabled ? MouseInteraction::Pointer : MouseInteraction::Idle;
}

}  // namespace ui::detail
