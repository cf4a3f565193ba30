#pragma once
// The horizontal bands of a chart and their per-draw vertical mapping.
#include <cstdint>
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
  // A flat row (all one value) writes a value with the decimals it needs and at least these: the
  // precision its values were counted in, so that a spread of prices in hundredths reads "8.20".
  std::uint8_t flat_decimals = 0;
};

}  // namespace chart
