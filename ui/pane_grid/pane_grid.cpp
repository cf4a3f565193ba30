/*
 * Carries the parts of the grid widget that need no message type: hashing the split tree, finding
 * a title bar's laid-out parts, drawing a container style and choosing the resize cursor.
 */
#include "ui/pane_grid/pane_grid.hpp"

namespace ui::pane_grid::detail {

void hash_tree(Hasher& hasher, const Node& node) {
  if (const auto* leaf = std::get_if<Node::Pane>(&node.value)) {
    hasher.write(leaf->id.id);
    return;
  }
  const auto& split = std::get<Node::Split>(node.value);
  hasher.write(split.axis);
  // The ratio as laid out, so stored values of 1.0 and 1.5 hash alike.
  hasher.write(layout_ratio(split.ratio));
  hash_tree(hasher, *split.a);
  hash_tree(hasher, *split.b);
}

// Child order must match what `layout_pane` pushes. Only for a pane with a title bar: without one,
// child 0 is the body.
TitleBarParts::TitleBarParts(Layout pane)
    : bar(pane.child(0)),
      title(bar.child(0)),
      narrow_title(bar.child(1)),
      controls(bar.child(2)),
      left_out(bar.child(3)) {}

void draw_style(Renderer& renderer, const ContainerStyle& style, ui::Rectangle bounds) {
  const bool border = style.border_width > 0 && style.border_color.a > 0;
  if (!style.background && !border) return;
  renderer.fill_quad({bounds, style.background.value_or(Color::TRANSPARENT), style.border_radius,
                      border ? style.border_width : 0.0f,
                      border ? style.border_color : Color::TRANSPARENT});
}

MouseInteraction resize_interaction(Axis axis) {
  // A horizontal divider moves up and down.
  return axis == Axis::Horizontal ? MouseInteraction::ResizingVertically
                                  : MouseInteraction::ResizingHorizontally;
}

}  // namespace ui::pane_grid::detail
