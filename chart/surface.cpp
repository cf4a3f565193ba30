/*
 * Decides whether a text lies whole inside the drawing area and passes shapes and texts on to the
 * toolkit's frame, where an extent already stored in a text spares measuring it again.
 */
#include "chart/surface.hpp"

#include <limits>

#include "ui/canvas/canvas.hpp"

namespace chart {

bool Surface::fits(const Text& text) const {
  const auto extent = text.extent ? text.extent : measure(text);
  if (!extent) return true;
  const Size s = size();
  return ui::canvas::fits_whole(*extent, text.position, {0, 0, s.width, s.height});
}

bool Surface::fits_across(const Text& text) const {
  const auto extent = text.extent ? text.extent : measure(text);
  if (!extent) return true;
  constexpr float kFar = std::numeric_limits<float>::max() / 4;
  // The text's y is replaced by 0 and the bounds run from -max/4 to max/4, so only x can make it
  // fail. Quartering the largest float keeps the height, max/2, finite.
  return ui::canvas::fits_whole(*extent, {text.position.x, 0}, {0, -kFar, size().width, 2 * kFar});
}

void FrameSurface::stroke(const Path& path, Color color) {
  if (path.empty()) return;
  frame_.stroke(path, ui::canvas::Stroke{.width = 1,
                                         .color = color,
                                         .line_cap = ui::canvas::LineCap::Butt,
                                         .line_join = ui::canvas::LineJoin::Miter});
}

void FrameSurface::fill(const Path& path, Color color) {
  if (path.empty()) return;
  frame_.fill(path, ui::canvas::Fill(color, ui::canvas::FillRule::NonZero));
}

void FrameSurface::fill_rectangle(Point top_left, Size size, Color color) {
  frame_.fill_rectangle(top_left, size, ui::canvas::Fill(color));
}

void FrameSurface::fill_text(Text text) {
  if (!text.extent) text.extent = measure(text);
  frame_.fill_text(std::move(text));
}

std::optional<TextExtent> FrameSurface::measure(const Text& text) const {
  // Without a renderer nothing is measured: fits and fits_across then accept a text that carries
  // no extent, and fill_text passes it on without one.
  if (renderer_ == nullptr) return std::nullopt;
  return ui::canvas::text_extent(*renderer_, text);
}

}  // namespace chart
