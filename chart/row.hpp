#pragma once
// The horizontal bands of a chart and their per-draw vertical mapping.
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "chart/element.hpp"

namespace chart {

struct RowHeight {
  struct Fixed {
    float pixels = 0;
  };
  struct Portion {
    float weight = 1;
  };
  std::variant<Fixed, Portion> value = Portion{};
};

template <class A>
struct Row {
  std::vector<std::unique_ptr<ChartElement<A>>> elements;  // drawn in list order
  std::optional<ValueRange> range;  // a fixed value range; else the elements' union
  float max_padding = 0;            // upper bound of the vertical padding in pixels
  bool logarithmic = false;
  RowHeight height;
};

}  // namespace chart
