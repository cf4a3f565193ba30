/*
 * Takes up room in a layout without painting anything or holding any state beyond its two lengths.
 * The parent reads those lengths, and the layout hash covers both.
 */
#pragma once
// Empty room: a fixed gap, or a filler that pushes its neighbours apart.
#include "ui/widget/leaf.hpp"

namespace ui {

class Space : public LeafWidget<Space> {
 public:
  Space(Length width, Length height) : width_(width), height_(height) {}
  // The axis not named shrinks, so the gap claims room along one direction only.
  static Space with_width(Length width) { return Space(width, Length::Shrink); }
  static Space with_height(Length height) { return Space(Length::Shrink, height); }

  Length width() const { return width_; }
  Length height() const { return height_; }
  // Reports idle even under the pointer.
  MouseInteraction draw(Renderer&, const Defaults&, Layout, Point, const Rectangle&) const {
    return MouseInteraction::Idle;
  }
  void hash_layout(Hasher& hasher) const { hasher.write_kind("space", width_, height_); }
  void describe(Description& out, Layout layout) const { out.start("space", layout.bounds()); }

 private:
  Length width_;
  Length height_;
};

inline Space space(Length width, Length height = Length::Shrink) { return Space(width, height); }

}  // namespace ui
