#include "chart/surface.hpp"

namespace chart {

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

void FrameSurface::fill_text(Text text) { frame_.fill_text(std::move(text)); }

}  // namespace chart
