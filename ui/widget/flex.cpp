/*
 * Lays out the children of a row or column in two passes and then places them. The first pass
 * measures the children that do not fill and takes their sizes off the available room; the second
 * divides the rest among the Fill children. Positions come last, because aligning across the axis
 * needs the largest cross size of both passes. The helpers on top translate between width and
 * height and main and cross, so one routine serves both axes.
 */
#include "ui/widget/flex.hpp"

#include <cmath>

namespace ui::flex {
namespace {

float main_of(Axis a, Size s) { return a == Axis::Horizontal ? s.width : s.height; }
float cross_of(Axis a, Size s) { return a == Axis::Horizontal ? s.height : s.width; }
Size pack(Axis a, float main, float cross) {
  return a == Axis::Horizontal ? Size{main, cross} : Size{cross, main};
}

}  // namespace

Node resolve(Axis axis, Renderer& renderer, const Limits& limits, const Padding& raw_padding,
             float spacing, Alignment align_items, Children children, bool from_end) {
  const Padding padding = raw_padding.sanitized();
  Limits inner = limits.pad(padding);
  // The negated comparison catches NaN as well as negative values.
  if (!(spacing >= 0) || !std::isfinite(spacing)) spacing = 0;
  // The count is unsigned, so without the check an empty flex would wrap around at count - 1.
  float total_spacing = children.count ? spacing * static_cast<float>(children.count - 1) : 0;
  float max_cross = cross_of(axis, inner.max());
  float cross = std::max(cross_of(axis, inner.min()), cross_of(axis, inner.fill()));
  float available = main_of(axis, inner.max()) - total_spacing;
  float used = 0;  // by the children that do not fill
  std::uint32_t fill_sum = 0;

  std::vector<Node> nodes(children.count);
  for (std::size_t k = 0; k < children.count; ++k) {
    // Nodes are stored under the child's own index, so from_end changes who takes room first, not
    // the order on screen.
    const std::size_t i = from_end ? children.count - 1 - k : k;
    WidgetBase& child = children[i];
    Length main_length = axis == Axis::Horizontal ? child.width() : child.height();
    if (auto factor = main_length.fill_factor()) {
      fill_sum += factor;
      continue;
    }
    Limits child_limits({0, 0}, pack(axis, std::max(0.0f, available), max_cross));
    nodes[i] = child.layout(renderer, child_limits);
    // This may drop below zero when children overflow, so it is clamped wherever it is used as
    // room.
    available -= main_of(axis, nodes[i].size());
    used += main_of(axis, nodes[i].size());
    cross = std::max(cross, cross_of(axis, nodes[i].size()));
  }

  float remaining = std::max(0.0f, available);
  // In unbounded room (a column that scrolls) the Fill children share what the flex must take at
  // least, so that content shorter than its viewport still fills it.
  const float least =
      std::max(0.0f, std::max(main_of(axis, inner.min()), main_of(axis, inner.fill())) -
                         total_spacing - used);
  if (fill_sum > 0) {
    for (std::size_t i = 0; i < children.count; ++i) {
      WidgetBase& child = children[i];
      Length main_length = axis == Axis::Horizontal ? child.width() : child.height();
      auto factor = main_length.fill_factor();
      if (!factor) continue;
      // With 50 remaining, factors 1 and 3 get 12.5 and 37.5. In finite room minimum and maximum
      // are equal, which pins the child to its share.
      float max_main = remaining * static_cast<float>(factor) / static_cast<float>(fill_sum);
      float min_main = std::isinf(max_main)
                           ? least * static_cast<float>(factor) / static_cast<float>(fill_sum)
                           : max_main;
      Limits child_limits(pack(axis, min_main, cross_of(axis, inner.min())),
                          pack(axis, max_main, max_cross));
      nodes[i] = child.layout(renderer, child_limits);
      cross = std::max(cross, cross_of(axis, nodes[i].size()));
    }
  }

  float main = axis == Axis::Horizontal ? padding.left : padding.top;
  float start = main;
  for (std::size_t i = 0; i < children.count; ++i) {
    if (i > 0) main += spacing;
    Node& node = nodes[i];
    if (axis == Axis::Horizontal) {
      node.move_to({main, padding.top});
      node.align(Alignment::Start, align_items, {0, cross});
    } else {
      node.move_to({padding.left, main});
      node.align(align_items, Alignment::Start, {cross, 0});
    }
    main += main_of(axis, node.size());
  }
  // Subtracting start leaves the padding out, as it is added back once when the node is built.
  Size content = pack(axis, main - start, cross);
  Size size = inner.resolve(content);
  return Node(size.pad(padding.horizontal(), padding.vertical()), std::move(nodes));
}

}  // namespace ui::flex
