#pragma once
// The layout model: lengths, the limits a parent hands down and the node tree a widget returns.
#include <cstdint>
#include <limits>
#include <vector>

#include "ui/geometry.hpp"

namespace ui {

// How much space a widget wants along one axis.
struct Length {
  enum class Kind : std::uint8_t { Fill, FillPortion, Shrink, Units };
  Kind kind = Kind::Shrink;
  float units = 0;            // fixed logical pixels for Units
  std::uint16_t portion = 1;  // share of the remaining space for Fill/FillPortion

  constexpr Length() = default;
  // A fixed length in logical pixels.
  constexpr Length(float pixels) : kind(Kind::Units), units(pixels) {}
  static constexpr Length Units(float pixels) { return Length(pixels); }
  static constexpr Length FillPortion(std::uint16_t n) {
    Length l;
    l.kind = Kind::FillPortion;
    l.portion = n;
    return l;
  }
  static const Length Fill;
  static const Length Shrink;

  // The share of remaining space this length asks for; zero for Shrink and fixed lengths.
  constexpr std::uint16_t fill_factor() const {
    return kind == Kind::Fill ? 1 : kind == Kind::FillPortion ? portion : 0;
  }
  constexpr explicit Length(Kind k) : kind(k) {}
  friend constexpr bool operator==(const Length&, const Length&) = default;
};

inline constexpr Length Length::Fill{Length::Kind::Fill};
inline constexpr Length Length::Shrink{};

enum class Alignment : std::uint8_t { Start, Center, End };

// Horizontal and vertical alignment of text inside its bounds.
enum class HorizontalAlignment : std::uint8_t { Left, Center, Right };
enum class VerticalAlignment : std::uint8_t { Top, Center, Bottom };

inline constexpr float kUnbounded = std::numeric_limits<float>::infinity();

// The sizes a parent allows a child: at least min, at most max; `fill` is the size a Fill
// length resolves to (max, or in unbounded room what the parent asked at least) and a Shrink
// length keeps (min).
class Limits {
 public:
  constexpr Limits() = default;
  Limits(Size min, Size max);
  static Limits none() { return Limits({0, 0}, {kUnbounded, kUnbounded}); }

  Size min() const { return min_; }
  Size max() const { return max_; }
  Size fill() const { return fill_; }

  Limits width(Length width) const;
  Limits height(Length height) const;
  Limits min_width(float w) const;
  Limits min_height(float h) const;
  Limits max_width(float w) const;
  Limits max_height(float h) const;
  // Takes the padding off every bound (never below zero).
  Limits pad(const Padding& padding) const;
  Limits shrink(Size by) const;
  // Same maximum, no minimum.
  Limits loose() const;
  // The size of a widget whose content measures `intrinsic`.
  Size resolve(Size intrinsic) const;

 private:
  Limits along(float Size::*axis, Length length) const;
  Limits at_least(float Size::*axis, float value) const;
  Limits at_most(float Size::*axis, float value) const;

  Size min_{};
  Size max_{kUnbounded, kUnbounded};
  Size fill_{};
};

// A box's own size rules: its lengths and the caps on them, narrowing what its parent allows.
struct Sizing {
  Length width = Length::Shrink;
  Length height = Length::Shrink;
  float max_width = kUnbounded;
  float max_height = kUnbounded;

  Limits constrain(const Limits& limits) const {
    return limits.max_width(max_width).max_height(max_height).width(width).height(height);
  }
};

// A laid-out widget: bounds relative to its parent's node, and its children's nodes.
struct Node {
  Rectangle bounds;
  std::vector<Node> children;
  // How much more room, along each axis, the widget's content needs than its limits gave it (a
  // text spilling past its box); zero where it fits.
  Size overflow;
  // Where the widget keeps its ask to be scrolled into view (a field just given the focus, an
  // error just shown), while it asks: the scrollable list around it answers it by setting it
  // false. See `ui/widget/reveal.hpp`.
  bool* reveal = nullptr;

  Node() = default;
  explicit Node(Size size) : bounds{0, 0, size.width, size.height} {}
  Node(Size size, std::vector<Node> kids)
      : bounds{0, 0, size.width, size.height}, children(std::move(kids)) {}

  Size size() const { return bounds.size(); }
  void move_to(Point p) {
    bounds.x = p.x;
    bounds.y = p.y;
  }
  // Moves the node inside `space` (measured from the node's current position).
  void align(Alignment horizontal, Alignment vertical, Size space);
  // The largest overflow of this node and the nodes below it, along each axis.
  Size overflow_within() const;
};

// A node with its absolute position: what draw and event handling read.
class Layout {
 public:
  Layout(const Node& node, Vector offset = {}) : node_(&node), offset_(offset) {}
  Rectangle bounds() const { return node_->bounds.translate(offset_); }
  std::size_t child_count() const { return node_->children.size(); }
  Layout child(std::size_t i) const {
    return Layout(node_->children[i], offset_ + Vector{node_->bounds.x, node_->bounds.y});
  }
  const Node& node() const { return *node_; }

 private:
  const Node* node_;
  Vector offset_;
};

}  // namespace ui
