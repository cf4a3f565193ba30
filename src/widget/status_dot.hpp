#pragma once
// A filled circle: the dashboard's online / offline mark.
#include <cstdint>

#include "ui/widget/leaf.hpp"

namespace widget {

struct StatusDot : ui::LeafWidget<StatusDot> {
  StatusDot(ui::Color color, std::uint16_t radius) : color(color), radius(radius) {}

  ui::Color color;
  std::uint16_t radius = 0;

  ui::Length width() const { return ui::Length::Shrink; }
  ui::Length height() const { return ui::Length::Shrink; }
  // 2r x 2r whatever the limits.
  ui::Node layout(ui::Renderer&, const ui::Limits&) const;
  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults&, ui::Layout layout,
                            ui::Point, const ui::Rectangle&) const;
  void hash_layout(ui::Hasher& hasher) const { hasher.write(radius); }
  void describe(ui::Description& out, ui::Layout layout) const;
};

}  // namespace widget
