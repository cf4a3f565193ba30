/*
 * Keeps the split tree and turns it into rectangles. A split needs both children, since the walks
 * follow them without a null check. Laying out divides the bounds at each split and passes the
 * parts down, so regions come out in the same order as the tree's own pane and split lists.
 */
#include "ui/pane_grid/node.hpp"

#include <algorithm>
#include <cmath>

namespace ui::pane_grid {

Node Node::split(pane_grid::Split id, Axis axis, float ratio, Node a, Node b) {
  return Node{Split{id, axis, ratio, std::make_unique<Node>(std::move(a)),
                    std::make_unique<Node>(std::move(b))}};
}

Node Node::clone() const {
  if (const auto* leaf = std::get_if<Pane>(&value)) return Node{*leaf};
  const auto& s = std::get<Split>(value);
  // Ids and the unclamped ratio carry over, so the copy names the same panes and splits.
  return split(s.id, s.axis, s.ratio, s.a->clone(), s.b->clone());
}

pane_grid::Pane Node::first_pane() const {
  const Node* node = this;
  while (const auto* s = std::get_if<Split>(&node->value)) node = s->a.get();
  return std::get<Pane>(node->value).id;
}

bool Node::contains(pane_grid::Pane pane) const {
  if (const auto* leaf = std::get_if<Pane>(&value)) return leaf->id == pane;
  const auto& s = std::get<Split>(value);
  return s.a->contains(pane) || s.b->contains(pane);
}

void Node::panes(std::vector<pane_grid::Pane>& out) const {
  if (const auto* leaf = std::get_if<Pane>(&value)) {
    out.push_back(leaf->id);
    return;
  }
  const auto& s = std::get<Split>(value);
  s.a->panes(out);
  s.b->panes(out);
}

void Node::splits(std::vector<pane_grid::Split>& out) const {
  const auto* s = std::get_if<Split>(&value);
  if (s == nullptr) return;
  out.push_back(s->id);
  s->a->splits(out);
  s->b->splits(out);
}

float layout_ratio(float stored) {
  // Saved dashboards carry any float here; the stored value stays as it is for saving.
  if (std::isnan(stored)) return 0.5F;
  // Infinities end up at 0 or 1; NaN is caught above because clamp's comparisons would let it
  // through.
  return std::clamp(stored, 0.0F, 1.0F);
}

// The gap is centred on ratio times size: a width of 100 at 0.3 with spacing 10 gives parts of 25
// and 65, the second starting at 35, so the centre is at 30. `ratio_at` inverts this, up to
// rounding and clamping.
std::pair<Rectangle, Rectangle> divide(Rectangle bounds, Axis axis, float ratio, float spacing) {
  const bool horizontal = axis == Axis::Horizontal;
  const float size = std::max(0.0F, horizontal ? bounds.height : bounds.width);
  const float room = std::max(0.0F, size - spacing);
  // Whole pixels keep pane edges crisp.
  const float first = std::clamp(std::round(size * layout_ratio(ratio) - spacing / 2), 0.0F, room);
  const float second = std::max(0.0F, size - first - spacing);
  Rectangle a = bounds;
  Rectangle b = bounds;
  if (horizontal) {
    a.height = first;
    // With less size than spacing both parts are empty and the second starts at the far edge: size
    // 6 with spacing 10 gives an offset of 6, not 10.
    b.y = bounds.y + std::min(size, first + spacing);
    b.height = second;
  } else {
    a.width = first;
    b.x = bounds.x + std::min(size, first + spacing);
    b.width = second;
  }
  return {a, b};
}

namespace {

void layout_node(const Node& node, Rectangle bounds, float spacing, std::vector<PaneRegion>& panes,
                 std::vector<SplitRegion>& splits) {
  if (const auto* leaf = std::get_if<Node::Pane>(&node.value)) {
    panes.push_back({leaf->id, bounds});
    return;
  }
  const auto& s = std::get<Node::Split>(node.value);
  const float ratio = layout_ratio(s.ratio);
  auto [a, b] = divide(bounds, s.axis, ratio, spacing);
  const float line =
      s.axis == Axis::Horizontal ? (a.y + a.height + b.y) / 2 : (a.x + a.width + b.x) / 2;
  splits.push_back({s.id, s.axis, bounds, ratio, line});
  layout_node(*s.a, a, spacing, panes, splits);
  layout_node(*s.b, b, spacing, panes, splits);
}

}  // namespace

void layout(const Node& root, Rectangle bounds, float spacing, std::vector<PaneRegion>& panes,
            std::vector<SplitRegion>& splits) {
  panes.clear();
  splits.clear();
  // A negative spacing would make neighbours overlap, and NaN would spread into the edges.
  if (!std::isfinite(spacing) || spacing < 0) spacing = 0;
  layout_node(root, bounds, spacing, panes, splits);
}

}  // namespace ui::pane_grid
