#include "ui/layout.hpp"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// Sizes from the outside (NaN, negative) never reach the arithmetic below.
float sane(float v) { return std::isnan(v) || v < 0 ? 0.0f : v; }

}  // namespace

Limits::Limits(Size min, Size max)
    : min_{sane(min.width), sane(min.height)},
      max_{std::max(sane(min.width), sane(max.width)), std::max(sane(min.height), sane(max.height))},
      fill_(min_) {}

Limits Limits::width(Length width) const {
  Limits l = *this;
  switch (width.kind) {
    case Length::Kind::Shrink:
      l.fill_.width = l.min_.width;
      break;
    case Length::Kind::Fill:
    case Length::Kind::FillPortion:
      l.fill_.width = std::isinf(l.max_.width) ? l.min_.width : l.max_.width;
      break;
    case Length::Kind::Units: {
      float v = std::clamp(sane(width.units), l.min_.width, l.max_.width);
      l.min_.width = l.max_.width = l.fill_.width = v;
      break;
    }
  }
  return l;
}

Limits Limits::height(Length height) const {
  Limits l = *this;
  switch (height.kind) {
    case Length::Kind::Shrink:
      l.fill_.height = l.min_.height;
      break;
    case Length::Kind::Fill:
    case Length::Kind::FillPortion:
      l.fill_.height = std::isinf(l.max_.height) ? l.min_.height : l.max_.height;
      break;
    case Length::Kind::Units: {
      float v = std::clamp(sane(height.units), l.min_.height, l.max_.height);
      l.min_.height = l.max_.height = l.fill_.height = v;
      break;
    }
  }
  return l;
}

Limits Limits::min_width(float w) const {
  Limits l = *this;
  l.min_.width = std::clamp(sane(w), l.min_.width, l.max_.width);
  l.fill_.width = std::max(l.fill_.width, l.min_.width);
  return l;
}

Limits Limits::min_height(float h) const {
  Limits l = *this;
  l.min_.height = std::clamp(sane(h), l.min_.height, l.max_.height);
  l.fill_.height = std::max(l.fill_.height, l.min_.height);
  return l;
}

Limits Limits::max_width(float w) const {
  Limits l = *this;
  l.max_.width = std::clamp(sane(w), l.min_.width, l.max_.width);
  l.fill_.width = std::min(l.fill_.width, l.max_.width);
  return l;
}

Limits Limits::max_height(float h) const {
  Limits l = *this;
  l.max_.height = std::clamp(sane(h), l.min_.height, l.max_.height);
  l.fill_.height = std::min(l.fill_.height, l.max_.height);
  return l;
}

Limits Limits::pad(const Padding& p) const { return shrink({p.horizontal(), p.vertical()}); }

Limits Limits::shrink(Size by) const {
  Limits l = *this;
  float w = sane(by.width), h = sane(by.height);
  l.min_ = {std::max(0.0f, min_.width - w), std::max(0.0f, min_.height - h)};
  l.max_ = {std::max(0.0f, max_.width - w), std::max(0.0f, max_.height - h)};
  l.fill_ = {std::max(0.0f, fill_.width - w), std::max(0.0f, fill_.height - h)};
  return l;
}

Limits Limits::loose() const {
  Limits l = *this;
  l.min_ = {0, 0};
  return l;
}

Size Limits::resolve(Size intrinsic) const {
  float w = std::max(std::min(sane(intrinsic.width), max_.width), fill_.width);
  float h = std::max(std::min(sane(intrinsic.height), max_.height), fill_.height);
  return {std::isinf(w) ? 0.0f : w, std::isinf(h) ? 0.0f : h};
}

void Node::align(Alignment horizontal, Alignment vertical, Size space) {
  auto offset = [](Alignment a, float room) {
    if (!(room > 0)) return 0.0f;
    switch (a) {
      case Alignment::Start: return 0.0f;
      case Alignment::Center: return room / 2;
      case Alignment::End: return room;
    }
    return 0.0f;
  };
  bounds.x += offset(horizontal, space.width - bounds.width);
  bounds.y += offset(vertical, space.height - bounds.height);
}

}  // namespace ui
