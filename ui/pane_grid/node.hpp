#pragma once
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "ui/geometry.hpp"

namespace ui::pane_grid {

// Identifies a pane for as long as it lives in its grid; never reused by that grid.
struct Pane {
  std::uint64_t id = 0;
  friend constexpr auto operator<=>(const Pane&, const Pane&) = default;
};

// Identifies a split node of a grid.
struct Split {
  std::uint64_t id = 0;
  friend constexpr auto operator<=>(const Split&, const Split&) = default;
};

// Horizontal: the dividing line runs horizontally, `a` above `b`, the ratio is `a`'s share of
// the height. Vertical: the line runs vertically, `a` left of `b`, the ratio is `a`'s share of the
// width.
enum class Axis : std::uint8_t { Horizontal, Vertical };

enum class Direction : std::uint8_t { Up, Down, Left, Right };

// The layout tree: two-way splits whose leaves name panes. Each child is owned by its parent.
struct Node {
  struct Split {
    pane_grid::Split id;
    Axis axis = Axis::Horizontal;
    float ratio = 0.5F;  // kept as given; clamped only when laid out
    std::unique_ptr<Node> a;
    std::unique_ptr<Node> b;
  };
  struct Pane {
    pane_grid::Pane id;
  };
  std::variant<Split, Pane> value;

  static Node pane(pane_grid::Pane id) { return Node{Pane{id}}; }
  static Node split(pane_grid::Split id, Axis axis, float ratio, Node a, Node b);

  Node clone() const;
  // The first pane reached by always descending into the first child.
  pane_grid::Pane first_pane() const;
  bool contains(pane_grid::Pane pane) const;
  // Panes in tree order, first children before second ones.
  void panes(std::vector<pane_grid::Pane>& out) const;
  void splits(std::vector<pane_grid::Split>& out) const;
};

// The ratio a layout uses: inside [0, 1], NaN as an even split.
float layout_ratio(float stored);

// Where a pane sits once the tree is laid out over some bounds.
struct PaneRegion {
  Pane pane;
  Rectangle bounds;
};

// Where a split sits: the area it divides and the ratio the layout used.
struct SplitRegion {
  Split split;
  Axis axis = Axis::Horizontal;
  Rectangle bounds;  // the whole area the split divides
  float ratio = 0.5F;
  // The divider's centre line, on the split axis (y for Horizontal, x for Vertical).
  float line = 0;
};

// Lays the tree out over `bounds` with `spacing` between neighbouring panes. Appends to the
// outputs (cleared first) so callers can keep their buffers between frames.
void layout(const Node& root, Rectangle bounds, float spacing, std::vector<PaneRegion>& panes,
            std::vector<SplitRegion>& splits);

// Divides `bounds` along `axis`; the first part gets `ratio` of the room left after `spacing`.
std::pair<Rectangle, Rectangle> divide(Rectangle bounds, Axis axis, float ratio, float spacing);

}  // namespace ui::pane_grid

template <>
struct std::hash<ui::pane_grid::Pane> {
  std::size_t operator()(ui::pane_grid::Pane pane) const noexcept {
    return std::hash<std::uint64_t>{}(pane.id);
  }
};
