#pragma once
// A filled circle: the dashboard's online / offline mark.
#include <cstdint>

#include "ui/widget/leaf.hpp"

namespace widget {

struct StatusDot {
  ui::Color color;
  std::uint16_t radius = 0;

  template <class M>
  operator ui::Element<M>() const {
    return ui::Element<M>(ui::detail::Leaf<M, StatusDot>(*this));
  }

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
