#pragma once
// The kept drawing of a summary pane's price line, with the size it was drawn for.
#include <optional>

#include "ui/canvas/geometry.hpp"

namespace visualization {

struct SummaryCache {
  std::optional<ui::canvas::Geometry> geometry;
  float width = 0;
  float height = 0;
  void clear() { geometry.reset(); }
};

}  // namespace visualization
