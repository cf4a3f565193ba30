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

  // The same span, plot edges and scales: every item lands where it did. The axis the view
  // points to is the chart's own and not compared.
  friend bool operator==(const ChartLayout& a, const ChartLayout& b) {
    return a.view.first == b.view.first && a.view.last == b.view.last &&
           a.view.left == b.view.left && a.view.right == b.view.right && a.scales == b.scales;
  }
};

}  // namespace chart
