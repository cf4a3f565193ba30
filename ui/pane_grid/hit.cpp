/*
 * Maps a pointer position onto the regions a layout produced, and a dragged position back to a
 * split ratio. Points must be in the coordinates of those regions, so the grid takes off its own
 * origin first.
 */
#include "ui/pane_grid/hit.hpp"

#include <algorithm>
#include <cmath>

namespace ui::pane_grid {

namespace {

bool inside(const Rectangle& r, float x, float y) {
  return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

}  // namespace

std::optional<Pane> pane_at(const std::vector<PaneRegion>& panes, float x, float y) {
  for (const auto& region : panes) {
    if (inside(region.bounds, x, y)) return region.pane;
  }
  return std::nullopt;
}

const SplitRegion* split_at(const std::vector<SplitRegion>& splits, float x, float y,
                            float leeway) {
  const SplitRegion* best = nullptr;
  float best_distance = 0;
  for (const auto& split : splits) {
    if (!inside(split.bounds, x, y)) continue;
    const float distance = std::abs((split.axis == Axis::Horizontal ? y : x) - split.line);
    // On a tie the earlier split stays; layout records an outer split before those nested in it.
    if (distance <= leeway && (best == nullptr || distance < best_distance)) {
      best = &split;
      best_distance = distance;
    }
  }
  return best;
}

float ratio_at(const SplitRegion& split, float x, float y) {
  const bool horizontal = split.axis == Axis::Horizontal;
  const float start = horizontal ? split.bounds.y : split.bounds.x;
  const float size = horizontal ? split.bounds.height : split.bounds.width;
  // An area with no extent gives no ratio, so the current one stands.
  if (!(size > 0)) return split.ratio;
  const float ratio = ((horizontal ? y : x) - start) / size;
  return std::isfinite(ratio) ? std::clamp(ratio, 0.0F, 1.0F) : split.ratio;
}

}  // namespace ui::pane_grid
