/*
 * Does the arithmetic of a scrolling list: where the bar and scroller sit, which offset a drag
 * means, and how far to move for parts that ask to be seen. `bar` turns an offset into a scroller
 * position and `offset_for` goes the other way, so their formulas must stay matched. Offsets are
 * pixels from the content's top and pass through `clamp_offset`.
 */
#include "ui/widget/scrollable.hpp"

#include <algorithm>
#include <cmath>

namespace ui::detail::scrollable {

// A NaN or infinite offset becomes 0, as does any offset when the content fits and `max_offset` is
// not positive.
float clamp_offset(float offset, float max_offset) {
  return std::isfinite(offset) ? std::clamp(offset, 0.0f, std::max(0.0f, max_offset)) : 0.0f;
}

namespace {

void reveal_within(const Node& node, float top, float height, float& offset, bool& asked) {
  top += node.bounds.y;
  if (node.reveal != nullptr && *node.reveal) {
    *node.reveal = false;
    asked = true;
    const float bottom = top + node.bounds.height;
    // Bottom first, then top, so a part taller than the viewport ends at its top. With height 100
    // and offset 0, a part from 150 to 300 gives 200, then 150.
    if (bottom > offset + height) offset = bottom - height;
    if (top < offset) offset = top;
  }
  for (const Node& child : node.children) reveal_within(child, top, height, offset, asked);
}

}  // namespace

void reveal(const Node& content, float height, float& offset) {
  bool asked = false;
  float wanted = offset;
  // Starting at minus the content's own position cancels it in the first step, so tops count from
  // the content's top.
  reveal_within(content, -content.bounds.y, height, wanted, asked);
  if (asked) offset = clamp_offset(wanted, content.bounds.height - height);
}

std::optional<Bar> bar(Rectangle bounds, float content_height, float offset, float bar_width,
                       float scroller_width) {
  // The negated comparisons also turn away NaN. Past this point `max_offset` is above zero and can
  // be divided by.
  if (!(content_height > bounds.height) || !(bounds.height > 0) || !std::isfinite(content_height))
    return std::nullopt;
  Bar b;
  b.max_offset = content_height - bounds.height;
  const float width = std::max(0.0f, std::isfinite(bar_width) ? bar_width : 0.0f);
  const float inner =
      std::clamp(std::isfinite(scroller_width) ? scroller_width : 0.0f, 0.0f, width);
  b.track = {bounds.right() - width, bounds.y, width, bounds.height};
  // The scroller shows the visible share of the content, never shorter than it is wide.
  const float height = std::clamp(bounds.height * bounds.height / content_height,
                                  std::min(bounds.height, 10.0f), bounds.height);
  // A viewport of 200 over content of 800 has a scroller 50 high and a `max_offset` of 600; offset
  // 300 gives 0.5 and places it 75 down.
  const float t = clamp_offset(offset, b.max_offset) / b.max_offset;
  b.scroller = {b.track.x + (width - inner) / 2, bounds.y + t * (bounds.height - height), inner,
                height};
  return b;
}

float offset_for(const Bar& bar, float pointer_y, float grabbed_at) {
  const float room = bar.track.height - bar.scroller.height;
  // A scroller that fills its track has nowhere to go, and dividing by `room` would fail.
  if (!(room > 0)) return 0;
  const float top = pointer_y - grabbed_at * bar.scroller.height - bar.track.y;
  return clamp_offset(std::clamp(top / room, 0.0f, 1.0f) * bar.max_offset, bar.max_offset);
}

void draw_bar(Renderer& renderer, const Looks& looks, const ScrollableState& state, const Bar& bar,
              Point cursor) {
  // Dragging is tested first, so the look holds when the pointer slips off the track.
  const ScrollbarStyle& style = state.is_scroller_grabbed()  ? looks.dragging
                                : bar.track.contains(cursor) ? looks.hovered
                                                             : looks.active;
  if (style.background || style.border_width > 0) {
    renderer.fill_quad({bar.track, style.background.value_or(Color::TRANSPARENT),
                        style.border_radius, style.border_width, style.border_color});
  }
  renderer.fill_quad({bar.scroller, style.scroller.color, style.scroller.border_radius,
                      style.scroller.border_width, style.scroller.border_color});
}

}  // namespace ui::detail::scrollable
