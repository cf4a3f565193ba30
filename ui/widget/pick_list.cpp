/*
 * Measures a pick list's field and paints it: background, selected label, arrow. Both functions
 * set aside one text size at the right for the arrow, so they must change together. Nothing is
 * kept between calls; whether the list is open arrives in `PickListState`, which drawing only
 * reads.
 */
#include "ui/widget/pick_list.hpp"

#include <algorithm>

#include "ui/widget/text.hpp"

namespace ui::detail::pick_list {

Size measure(Renderer& renderer, const std::vector<std::string>& labels, float text_size, Font font,
             const Padding& padding) {
  const Size unbounded{kUnbounded, kUnbounded};
  float widest = 0;
  for (const auto& label : labels)
    widest = std::max(widest, renderer.measure(label, text_size, font, unbounded, false).width);
  // The height comes from a fixed letter, so a field without options still gets a full line.
  const float line = renderer.measure("M", text_size, font, unbounded, false).height;
  // Room for the arrow: one text size beside the labels.
  return {widest + text_size + padding.horizontal(), line + padding.vertical()};
}

MouseInteraction draw(Renderer& renderer, const Looks& looks, const PickListState& state,
                      const std::string* selected, Rectangle bounds, Point cursor, float text_size,
                      Font font, const Padding& padding, Cut cut) {
  const bool hovered = bounds.contains(cursor);
  // An open field keeps the hovered look with the pointer elsewhere, while the returned
  // interaction follows the pointer alone.
  const PickListStyle& style = hovered || state.is_open ? looks.hovered : looks.active;
  renderer.fill_quad(
      {bounds, style.background, style.border_radius, style.border_width, style.border_color});
  if (selected) {
    // A label longer than the field ends in an ellipsis before the arrow.
    const float room = std::max(0.0f, bounds.width - padding.horizontal() - text_size);
    const std::string shown = elide(renderer, *selected, text_size, font, room, cut);
    renderer.fill_text({.content = shown,
                        .bounds = {bounds.x + padding.left, bounds.y, room, bounds.height},
                        .color = style.text_color,
                        .size = text_size,
                        .font = font,
                        .vertical = VerticalAlignment::Center,
                        .wrap = false});
  }
  // A small downward arrow at the right end.
  const float w = text_size * std::clamp(style.icon_size, 0.0f, 1.0f);
  // The share is clamped to 1, so the arrow stays within the text size set aside for it: text size
  // 16 and a share of 0.5 give 8 wide, 4 high.
  const float h = w / 2;
  const float x = bounds.right() - padding.right - w;
  const float y = bounds.center().y - h / 2;
  if (w > 0 && std::isfinite(x) && std::isfinite(y)) {
    auto arrow = std::make_shared<MeshData>();
    arrow->vertices = {{x, y, style.text_color},
                       {x + w, y, style.text_color},
                       {x + w / 2, y + h, style.text_color}};
    arrow->indices = {0, 1, 2};
    renderer.draw_mesh(std::move(arrow));
  }
  return hovered ? MouseInteraction::Pointer : MouseInteraction::Idle;
}

}  // namespace ui::detail::pick_list
