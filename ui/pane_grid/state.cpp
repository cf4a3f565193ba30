/*
 * Edits and searches a binary tree whose inner nodes are splits and whose leaves are panes. The
 * helpers walk it depth first, child `a` before `b`, and return a pointer into the tree, so that
 * split, close and resize change a node in place while its parent's link stays valid. The tree
 * holds ids only; State keeps the panes' values in a map and updates it after the tree has
 * changed.
 */
#include "ui/pane_grid/state.hpp"

namespace ui::pane_grid {

std::optional<Pane> Action::focus() const {
  return std::visit([](const auto& state) { return state.focus; }, value);
}

Internal::Internal(Node layout, std::uint64_t last_id)
    : layout_(std::move(layout)), last_id_(last_id) {}

std::optional<Pane> Internal::idle_focus() const {
  if (const auto* idle = std::get_if<Action::Idle>(&action_.value)) return idle->focus;
  return std::nullopt;
}

namespace {

Node* find_leaf(Node& node, Pane pane) {
  if (auto* leaf = std::get_if<Node::Pane>(&node.value)) return leaf->id == pane ? &node : nullptr;
  auto& s = std::get<Node::Split>(node.value);
  if (Node* found = find_leaf(*s.a, pane)) return found;
  return find_leaf(*s.b, pane);
}

// The split whose direct child is the leaf of `pane`.
Node* find_parent(Node& node, Pane pane) {
  // A leaf has no children to test, so a root that is a single leaf yields null; close relies on
  // this to keep the last pane.
  auto* s = std::get_if<Node::Split>(&node.value);
  if (s == nullptr) return nullptr;
  for (Node* child : {s->a.get(), s->b.get()}) {
    if (const auto* leaf = std::get_if<Node::Pane>(&child->value); leaf && leaf->id == pane)
      return &node;
  }
  if (Node* found = find_parent(*s->a, pane)) return found;
  return find_parent(*s->b, pane);
}

// Exchanges ids rather than nodes, so splits and ratios stay put. Each leaf is visited once, and
// the else-if keeps a leaf just renamed from being renamed back.
void swap_leaves(Node& node, Pane a, Pane b) {
  if (auto* leaf = std::get_if<Node::Pane>(&node.value)) {
    if (leaf->id == a) {
      leaf->id = b;
    } else if (leaf->id == b) {
      leaf->id = a;
    }
    return;
  }
  auto& s = std::get<Node::Split>(node.value);
  swap_leaves(*s.a, a, b);
  swap_leaves(*s.b, a, b);
}

Node* find_split(Node& node, Split split) {
  auto* s = std::get_if<Node::Split>(&node.value);
  if (s == nullptr) return nullptr;
  if (s->id == split) return &node;
  if (Node* found = find_split(*s->a, split)) return found;
  return find_split(*s->b, split);
}

}  // namespace

bool Internal::split(Axis axis, Pane pane, Pane fresh) {
  Node* leaf = find_leaf(layout_, pane);
  // Tested before next_split(), so an absent pane uses up no split id.
  if (leaf == nullptr) return false;
  *leaf = Node::split(next_split(), axis, 0.5F, Node::pane(pane), Node::pane(fresh));
  return true;
}

std::optional<Pane> Internal::close(Pane pane) {
  Node* parent = find_parent(layout_, pane);
  if (parent == nullptr) return std::nullopt;  // absent, or the only pane
  auto& s = std::get<Node::Split>(parent->value);
  const auto* a = std::get_if<Node::Pane>(&s.a->value);
  // The sibling must leave the tree first: assigning to `*parent` destroys the split that owns
  // both children, and `s` and `a` dangle afterwards. Closing 0 in a root split of 0 and 1 turns
  // the root into leaf 1 and returns 1.
  std::unique_ptr<Node> sibling = (a != nullptr && a->id == pane) ? std::move(s.b) : std::move(s.a);
  *parent = std::move(*sibling);
  return parent->first_pane();
}

// Exchanges two panes in the tree; not the std::swap protocol, so it may throw.
void Internal::swap(Pane a, Pane b) {  // NOLINT(bugprone-exception-escape)
  if (a == b) return;
  swap_leaves(layout_, a, b);
}

void Internal::resize(Split split, float ratio) {
  if (Node* node = find_split(layout_, split)) std::get<Node::Split>(node->value).ratio = ratio;
}

std::vector<Split> Internal::splits() const {
  std::vector<Split> out;
  layout_.splits(out);
  return out;
}

std::optional<Pane> Internal::adjacent(Pane pane, Direction direction) const {
  // A fixed large area without spacing, so every probe point one pixel beyond an edge lands
  // inside the neighbour that shares it.
  constexpr float kSide = 4096;
  std::vector<PaneRegion> panes;
  std::vector<SplitRegion> splits;
  pane_grid::layout(layout_, Rectangle{0, 0, kSide, kSide}, 0, panes, splits);
  const PaneRegion* own = nullptr;
  for (const auto& region : panes) {
    if (region.pane == pane) own = &region;
  }
  if (own == nullptr) return std::nullopt;
  const Rectangle& r = own->bounds;
  const float left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
  float px = 0, py = 0;
  // Probes start near the top or left corner, so of several neighbours along an edge the topmost
  // or leftmost wins. From a pane spanning x 0 to 2048 at y 0, Right probes (2049, 1), while Left
  // probes (-1, 1), which no pane contains.
  switch (direction) {
    case Direction::Up:
      px = left + 1, py = top - 1;
      break;
    case Direction::Down:
      px = left + 1, py = bottom + 1;
      break;
    case Direction::Left:
      px = left - 1, py = top + 1;
      break;
    case Direction::Right:
      px = right + 1, py = top + 1;
      break;
  }
  for (const auto& region : panes) {
    if (region.pane != pane && region.bounds.contains({px, py})) return region.pane;
  }
  return std::nullopt;
}

}  // namespace ui::pane_grid
