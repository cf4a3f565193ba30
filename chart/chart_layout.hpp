#pragma once
// What a draw pass computes before anything is drawn: the horizontal view and the row scales.
#include <vector>

#include "chart/axis.hpp"
#include "chart/row_scale.hpp"

namespace chart {

template <class A>
struct ChartLayout {
  XView<A> view;
  std::vector<RowScale> scales;  // one per row, top to bottom
};

}  // namespace chart
