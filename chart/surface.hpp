#pragma once
// What the chart draws into: the toolkit's frame in the application, a recording in tests.
#include "ui/canvas/frame.hpp"

namespace chart {

using ui::Color;
using ui::Point;
using ui::Size;
using ui::canvas::Path;
using ui::canvas::Text;

class Surface {
 public:
  virtual ~Surface() = default;
  virtual Size size() const = 0;
  // Strokes 1 pixel wide with butt caps and miter joins, as every chart line is.
  virtual void stroke(const Path& path, Color color) = 0;
  virtual void fill(const Path& path, Color color) = 0;
  virtual void fill_rectangle(Point top_left, Size size, Color color) = 0;
  virtual void fill_text(Text text) = 0;
};

// Draws onto a toolkit frame.
class FrameSurface final : public Surface {
 public:
  explicit FrameSurface(ui::canvas::Frame& frame) : frame_(frame) {}
  Size size() const override { return frame_.size(); }
  void stroke(const Path& path, Color color) override;
  void fill(const Path& path, Color color) override;
  void fill_rectangle(Point top_left, Size size, Color color) override;
  void fill_text(Text text) override;

 private:
  ui::canvas::Frame& frame_;
};

}  // namespace chart
