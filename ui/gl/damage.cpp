#include "ui/gl/damage.hpp"

#include <algorithm>

namespace ui::gl {

namespace {

// Adds `rect` cut to the window, unless it adds no pixel or lies inside one already listed.
void add(std::vector<PixelRect>& out, std::size_t first, PixelRect rect, PixelRect window) {
  rect = rect.intersection(window);
  if (rect.empty()) return;
  for (std::size_t i = first; i < out.size(); ++i)
    if (out[i].intersection(rect) == rect) return;
  out.push_back(rect);
}

}  // namespace

void damage(const FrameSummary* before, const FrameSummary& after, PixelRect window,
            std::vector<PixelRect>& out) {
  const std::size_t first = out.size();
  if (before == nullptr || before->rest != after.rest ||
      before->regions.size() != after.regions.size()) {
    add(out, first, window, window);
    return;
  }
  for (std::size_t i = 0; i < after.regions.size(); ++i) {
    const auto& old = before->regions[i];
    const auto& now = after.regions[i];
    if (old.bounds != now.bounds) {
      // Moved or resized: where it was shows what lies there now.
      add(out, first, old.bounds, window);
      add(out, first, now.bounds, window);
    } else if (old.digest != now.digest) {
      add(out, first, now.bounds, window);
    }
  }
}

}  // namespace ui::gl
