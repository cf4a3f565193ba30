/*
 * Sizes, places, scrolls and draws a popup list of equally tall text rows. The metrics from
 * measure go to place, which may reduce their height to fit the window, so scrolling should be
 * worked out with the metrics as place leaves them. The scroll offset in MenuState links the rest:
 * keep_visible adjusts it, while row_at and draw both subtract or add it to convert between rows
 * and screen positions.
 */
#include "ui/widget/menu.hpp"

#include <algorithm>
#include <cmath>

#include "ui/widget/text.hpp"

namespace ui::detail::menu {

Metrics measure(Renderer& renderer, std::size_t rows, float text_size, Font font,
                const Padding& padding, float max_height) {
  const float line = renderer.measure("M", text_size, font, {kUnbounded, kUnbounded}, false).height;
  Metrics m;
  // At least 1, so that place can divide by it.
  m.row_height = std::max(1.0f, line + padding.vertical());
  const float full = m.row_height * static_cast<float>(rows);
  // A negative max_height means no cap.
  m.height = max_height >= 0 ? std::min(full, max_height) : full;
  return m;
}

// Opens downward unless the menu does not fit below and there is more room above. With window
// height 100, under.y 70, owner 20, rows of 20 and a menu of 60, there is 30 below and 50 above:
// it opens upward, is cut to two rows (40) and starts at y 10.
Point place(Metrics& metrics, Size window, Point under, float owner_height, float width) {
  auto sane = [](float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; };
  const float below = sane(window.height - under.y);
  const float above = sane(under.y - owner_height);
  const bool upward = metrics.height > below && above > below;
  const float room = upward ? above : below;
  // In the room's whole rows, so that no row shows cut at the window's edge; one row, overlapping
  // the owner if need be, where neither side holds one.
  const float rows = std::floor(room / metrics.row_height);
  const float most =
      rows >= 1 ? rows * metrics.row_height : std::min(metrics.row_height, sane(window.height));
  metrics.height = std::min(metrics.height, most);
  float y = upward ? under.y - owner_height - metrics.height : under.y;
  y = std::clamp(y, 0.0f, std::max(0.0f, window.height - metrics.height));
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires; a menu
  // wider than the window starts at 0.
  const float x = std::clamp(under.x, 0.0f, std::max(0.0f, window.width - width));
  return {std::isfinite(x) ? x : 0.0f, std::isfinite(y) ? y : 0.0f};
}

std::optional<std::size_t> row_at(Rectangle bounds, Point cursor, float row_height, float scroll,
                                  std::size_t rows) {
  if (!bounds.contains(cursor) || !(row_height > 0)) return std::nullopt;
  const float at = (cursor.y - bounds.y + scroll) / row_height;
  // Rejects NaN and negative values before the cast, which would be undefined for them.
  if (!(at >= 0)) return std::nullopt;
  const auto row = static_cast<std::size_t>(at);
  return row < rows ? std::optional(row) : std::nullopt;
}

// Scrolls just far enough to show the row: with rows of 20, height 60 and scroll 0, row 5 ends at
// 120, so scroll becomes 60. Without a row it only brings the scroll back into range, for instance
// after the list got shorter.
void keep_visible(MenuState& state, std::optional<std::size_t> row, const Metrics& metrics,
                  std::size_t rows) {
  if (row) {
    const float top = static_cast<float>(*row) * metrics.row_height;
    if (top < state.scroll) state.scroll = top;
    if (top + metrics.row_height > state.scroll + metrics.height)
      state.scroll = top + metrics.row_height - metrics.height;
  }
  const float most = std::max(0.0f, metrics.row_height * static_cast<float>(rows) - metrics.height);
  state.scroll = std::isfinite(state.scroll) ? std::clamp(state.scroll, 0.0f, most) : 0.0f;
}

void draw(Renderer& renderer, const MenuStyle& style, const std::vector<std::string>& labels,
          std::optional<std::size_t> highlighted, const MenuState& state, Rectangle bounds,
          float row_height, float text_size, Font font, const Padding& padding, Cut cut) {
  renderer.fill_quad({bounds, style.background, 0, style.border_width, style.border_color});
  if (!(row_height > 0)) return;
  renderer.with_clip(bounds, [&] {
    // Starts at the row the scroll cuts into: scroll 50 with rows of 20 gives row 2, drawn 10
    // above the bounds and trimmed by the clip.
    const auto first = static_cast<std::size_t>(std::max(0.0f, state.scroll / row_height));
    for (std::size_t i = first; i < labels.size(); ++i) {
      const float y = bounds.y + static_cast<float>(i) * row_height - state.scroll;
      if (y >= bounds.bottom()) break;
      const Rectangle row{bounds.x, y, bounds.width, row_height};
      // An empty highlighted equals no index, so then no row is marked.
      const bool selected = highlighted == i;
      if (selected) renderer.fill_quad({row, style.selected_background});
      const float room = std::max(0.0f, row.width - padding.horizontal());
      const std::string shown = elide(renderer, labels[i], text_size, font, room, cut);
      renderer.fill_text({.content = shown,
                          .bounds = {row.x + padding.left, row.y, room, row_height},
                          .color = selected ? style.selected_text_color : style.text_color,
                          .size = text_size,
                          .font = font,
                          .vertical = VerticalAlignment::Center,
                          .wrap = false});
    }
  });
}

}  // namespace ui::detail::menu
