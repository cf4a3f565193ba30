/*
 * Narrows the range of sizes a parent allows into the one size a widget takes, then places the
 * resulting nodes. Each narrowing step returns a changed copy and keeps min <= fill <= max on both
 * axes, which `resolve` relies on. The order of steps matters, since a later bound is clamped into
 * the range the earlier ones left.
 */
#include "ui/layout.hpp"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// Sizes from the outside (NaN, negative) never reach the arithmetic below.
float sane(float v) { return std::isnan(v) || v < 0 ? 0.0f : v; }

}  // namespace

// A maximum below the minimum is raised to it: 100 and 50 give exactly 100. `fill_` copies `min_`,
// so `min_` must stay declared before it.
Limits::Limits(Size min, Size max)
    : min_{sane(min.width), sane(min.height)},
      max_{std::max(sane(min.width), sane(max.width)),
           std::max(sane(min.height), sane(max.height))},
      fill_(min_) {}

// Each limit works the same along either axis; `axis` names the one it changes.
Limits Limits::along(float Size::*axis, Length length) const {
  Limits l = *this;
  float& min = l.min_.*axis;
  float& max = l.max_.*axis;
  float& fill = l.fill_.*axis;
  switch (length.kind) {
    case Length::Kind::Shrink:
      fill = min;
      break;
    case Length::Kind::Fill:
    case Length::Kind::FillPortion:
      // In unbounded room (a scrolling column) a Fill length still takes what its parent asked
      // of it, also after a container loosened its limits.
      fill = std::isinf(max) ? std::max(min, fill) : max;
      break;
    case Length::Kind::Units:
      // The range collapses to one value, so content no longer counts in `resolve`; a length of 50
      // within 100 to 300 becomes 100.
      min = max = fill = std::clamp(sane(length.units), min, max);
      break;
  }
  return l;
}

Limits Limits::at_least(float Size::*axis, float value) const {
  Limits l = *this;
  l.min_.*axis = std::clamp(sane(value), l.min_.*axis, l.max_.*axis);
  l.fill_.*axis = std::max(l.fill_.*axis, l.min_.*axis);
  return l;
}

// A cap cannot go below the minimum, so it has to come before a fixed length: 500 capped at 300
// gives 300, but a cap applied after the 500 changes nothing.
Limits Limits::at_most(float Size::*axis, float value) const {
  Limits l = *this;
  l.max_.*axis = std::clamp(sane(value), l.min_.*axis, l.max_.*axis);
  l.fill_.*axis = std::min(l.fill_.*axis, l.max_.*axis);
  return l;
}

Limits Limits::width(Length width) const { return along(&Size::width, width); }
Limits Limits::height(Length height) const { return along(&Size::height, height); }
Limits Limits::min_width(float w) const { return at_least(&Size::width, w); }
Limits Limits::min_height(float h) const { return at_least(&Size::height, h); }
Limits Limits::max_width(float w) const { return at_most(&Size::width, w); }
Limits Limits::max_height(float h) const { return at_most(&Size::height, h); }

Limits Limits::pad(const Padding& p) const { return shrink({p.horizontal(), p.vertical()}); }

// `fill_` shrinks with the bounds, or a filling child would outgrow the padded room; an infinite
// maximum stays infinite under finite padding.
Limits Limits::shrink(Size by) const {
  Limits l = *this;
  float w = sane(by.width), h = sane(by.height);
  l.min_ = {std::max(0.0f, min_.width - w), std::max(0.0f, min_.height - h)};
  l.max_ = {std::max(0.0f, max_.width - w), std::max(0.0f, max_.height - h)};
  l.fill_ = {std::max(0.0f, fill_.width - w), std::max(0.0f, fill_.height - h)};
  return l;
}

// `fill_` is kept, so `resolve` still returns at least that much until a Shrink length resets it
// to the new minimum of 0.
Limits Limits::loose() const {
  Limits l = *this;
  l.min_ = {0, 0};
  return l;
}

// With fill 100 and max 300, content of 50, 200 and 400 gives 100, 200 and 300. A size still
// infinite becomes 0, so no node gets an infinite extent.
Size Limits::resolve(Size intrinsic) const {
  float w = std::max(std::min(sane(intrinsic.width), max_.width), fill_.width);
  float h = std::max(std::min(sane(intrinsic.height), max_.height), fill_.height);
  return {std::isinf(w) ? 0.0f : w, std::isinf(h) ? 0.0f : h};
}

// The offset is added to the current position, so a second call moves the node again.
void Node::align(Alignment horizontal, Alignment vertical, Size space) {
  auto offset = [](Alignment a, float room) {
    // Content larger than its space stays at the start; the negated test also catches NaN.
    if (!(room > 0)) return 0.0f;
    switch (a) {
      case Alignment::Start:
        return 0.0f;
      case Alignment::Center:
        return room / 2;
      case Alignment::End:
        return room;
    }
    return 0.0f;
  };
  bounds.x += offset(horizontal, space.width - bounds.width);
  bounds.y += offset(vertical, space.height - bounds.height);
}

// The axes are compared separately, so the result may mix nodes: {5, 0} and {0, 8} give {5, 8}.
Size Node::overflow_within() const {
  Size most = overflow;
  for (const Node& child : children) {
    const Size below = child.overflow_within();
    most = {std::max(most.width, below.width), std::max(most.height, below.height)};
  }
  return most;
}

}  // namespace ui
