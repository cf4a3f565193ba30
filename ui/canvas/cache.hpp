#pragma once
#include <optional>

#include "ui/canvas/frame.hpp"

namespace ui::canvas {

// Keeps the geometry a drawing function made for one size until cleared. The owner clears it
// when what it shows changes; a different size draws afresh.
class Cache {
 public:
  template <typename F>
  Geometry draw(Size size, F&& fill) {
    if (geometry_ && size_ == size) return *geometry_;
    Frame frame(size);
    fill(frame);
    geometry_ = frame.into_geometry();
    size_ = size;
    return *geometry_;
  }

  void clear() { geometry_.reset(); }
  bool empty() const { return !geometry_.has_value(); }

 private:
  std::optional<Geometry> geometry_;
  Size size_;
};

}  // namespace ui::canvas
