#pragma once
#include <optional>
#include <variant>
#include <vector>

#include "ui/pane_grid/node.hpp"

namespace ui::pane_grid {

// What dragging a pane by its title bar reports.
struct DragEvent {
  struct Picked {
    Pane pane;
  };
  struct Dropped {
    Pane pane;
    Pane target;
  };
  struct Canceled {
    Pane pane;
  };
  std::variant<Picked, Dropped, Canceled> value;
};

// Dragging a divider reports the split and its new ratio, within [0, 1].
struct ResizeEvent {
  Split split;
  float ratio = 0.5F;
};

// The pane under the point, edges included.
std::optional<Pane> pane_at(const std::vector<PaneRegion>& panes, float x, float y);

// The split whose divider lies within `leeway` of the point, the nearest when several do.
const SplitRegion* split_at(const std::vector<SplitRegion>& splits, float x, float y, float leeway);

// The ratio that puts the split's divider at the point.
float ratio_at(const SplitRegion& split, float x, float y);

}  // namespace ui::pane_grid
