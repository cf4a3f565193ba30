#include "ui/pane_grid/pane_grid.hpp"

namespace ui::pane_grid::detail {

void hash_tree(Hasher& hasher, const Node& node) {
  if (const auto* leaf = std::get_if<Node::Pane>(&node.value)) {
    hasher.write(leaf->id.id);
    return;
  }
  const auto& split = std::get<Node::Split>(node.value);
  hasher.write(split.axis);
  hasher.write(layout_ratio(split.ratio));
  hash_tree(hasher, *split.a);
  hash_tree(hasher, *split.b);
}

std::optional<ui::Rectangle> controls_bounds(Layout pane_layout, bool has_controls) {
  if (!has_controls || pane_layout.child_count() == 0) return std::nullopt;
  const Layout bar = pane_layout.child(0);
  if (bar.child_count() < 2) return std::nullopt;
  return bar.child(1).bounds();
}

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
