#pragma once
// The kept drawing of a summary pane's price line, with the size it was drawn for and the
// candle values it was drawn from.
#include <optional>
#include <vector>

#include "data/list_mark.hpp"
#include "ui/canvas/geometry.hpp"

namespace visualization {

// What one candle of the price line is drawn from: its close (the line) and volume (its bar).
struct SummaryPoint {
  double close = 0;
  double volume = 0;
};

struct SummaryCache {
  // The drawing in two parts: what the newest candle does not shape, and what it does (the end
  // of the line and the newest bar), so that the forming candle trading redraws only the second.
  std::optional<ui::canvas::Geometry> settled;
  std::optional<ui::canvas::Geometry> newest;
  float width = 0;
  float height = 0;
  // The candles the drawing was made from, oldest first.
  std::vector<SummaryPoint> drawn;
  // The store's mark of their list then: where it differs now, the next draw compares the
  // candles with `drawn` and redraws what they moved.
  data::ListMark source;
  void clear() {
    settled.reset();
    newest.reset();
    drawn.clear();
    source = {};
  }
};

}  // namespace visualization
