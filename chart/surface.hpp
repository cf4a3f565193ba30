#pragma once
// What the chart draws into: the toolkit's frame in the application, a recording in tests.
#include <optional>

#include "ui/canvas/frame.hpp"
#include "ui/renderer.hpp"

namespace chart {

using ui::Color;
using ui::Point;
using ui::Size;
using ui::canvas::Path;
using ui::canvas::Text;
using ui::canvas::TextExtent;

class Surface {
 public:
  virtual ~Surface() = default;
  virtual Size size() const = 0;
  // Strokes 1 pixel wide with butt caps and miter joins, as every chart line is.
  virtual void stroke(const Path& path, Color color) = 0;
  virtual void fill(const Path& path, Color color) = 0;
  virtual void fill_rectangle(Point top_left, Size size, Color color) = 0;
  virtual void fill_text(Text text) = 0;
  // Where a text's glyphs would reach from its position (its `extent` aside); none where this
  // surface cannot tell.
  virtual std::optional<TextExtent> measure(const Text& text) const = 0;

  // Whether a text would show whole: a text that does not is left out where it is drawn. Both
  // take the text's `extent` where it has one, and take a text the surface cannot measure to fit.
  bool fits(const Text& text) const;
  // Whether a text would fit across, wherever it stands down.
  bool fits_across(const Text& text) const;
};

// Draws onto a toolkit frame, measuring texts with the renderer's fonts where one is given.
class FrameSurface final : public Surface {
 public:
  explicit FrameSurface(ui::canvas::Frame& frame, const ui::Renderer* renderer = nullptr)
      : frame_(frame), renderer_(renderer) {}
  Size size() const override { return frame_.size(); }
  void stroke(const Path& path, Color color) override;
  void fill(const Path& path, Color color) override;
  void fill_rectangle(Point top_left, Size size, Color color) override;
  // Keeps the text's measure with it, so that drawing the recording lays nothing out.
  void fill_text(Text text) override;
  std::optional<TextExtent> measure(const Text& text) const override;

 private:
  ui::canvas::Frame& frame_;
  const ui::Renderer* renderer_;
};

}  // namespace chart
