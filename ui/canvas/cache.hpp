#pragma once

#include "ui/canvas/frame.hpp"

namespace ui::canvas {

// Keeps the geometry a drawing function made for one size until cleared. The owner clears it
// when what it shows changes; a different size (or edges now drawn another way) draws afresh.
class Cache {
 public:
  template <typename F>
  Geometry draw(Size size, F&& fill) {
    if (filled_ && size_ == size && feathered_ == feathered_edges()) return geometry_;
    // The old drawing goes first: where nothing else holds it, the new one takes its memory
    // instead of memory fresh from the system, which costs a page fault per page.
    geometry_ = {};
    Frame frame(size, room_);
    fill(frame);
    geometry_ = frame.into_geometry();
    room_ = Frame::recorded(geometry_);
    size_ = size;
    feathered_ = feathered_edges();
    filled_ = true;
    return geometry_;
  }

  void clear() {
    geometry_ = {};
    filled_ = false;
  }
  bool empty() const { return !filled_; }

 private:
  Geometry geometry_;
  bool filled_ = false;
  Size size_;
  bool feathered_ = false;  // whether the edges were drawn with a rim
  MeshSize room_;           // kept across clear(): a redraw needs about as much again
};

}  // namespace ui::canvas
