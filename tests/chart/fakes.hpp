#pragma once
// A chart element with canned answers, and a chart over a pane's cells, for tests.
#include <memory>
#include <optional>
#include <vector>

#include "chart/chart.hpp"

namespace chart::testing {

template <class A>
class FakeElement final : public ChartElement<A> {
 public:
  using X = typename A::X;
  std::optional<XRange<X>> x;
  std::optional<ValueRange> y;
  std::vector<ValueLabel> labels;
  mutable int draws = 0;

  void draw(Surface&, const RowScale&, const XView<A>&) const override { ++draws; }
  std::optional<ValueRange> y_range(const XView<A>&) const override { return y; }
  std::optional<XRange<X>> x_range() const override { return x; }
  bool is_empty() const override { return !x; }
  std::vector<ValueLabel> value_labels() const override { return labels; }
};

template <class A>
std::unique_ptr<FakeElement<A>> fake(std::optional<XRange<typename A::X>> x,
                                     std::optional<ValueRange> y = std::nullopt) {
  auto element = std::make_unique<FakeElement<A>>();
  element->x = x;
  element->y = y;
  return element;
}

template <class A>
Row<A> portion_row(float weight, float max_padding, bool logarithmic = false) {
  Row<A> row;
  row.height.value = RowHeight::Portion{weight};
  row.max_padding = max_padding;
  row.logarithmic = logarithmic;
  return row;
}

// The cells a pane keeps for its chart.
struct PaneCells {
  ChartState state;
  ui::Modifiers modifiers;
  DragState drag;

  Chart<TimeAxis> time_chart(TimeAxis axis = {}) {
    return Chart<TimeAxis>{
        .state = state, .rows = {}, .axis = axis, .modifiers = modifiers, .drag = drag};
  }
  // A time chart of one plain row (weight 1, no padding) for the test's elements.
  Chart<TimeAxis> one_row_time_chart() {
    auto chart = time_chart();
    chart.rows.push_back(portion_row<TimeAxis>(1, 0));
    return chart;
  }
  Chart<IndexAxis> index_chart(IndexAxis axis = {}) {
    return Chart<IndexAxis>{
        .state = state, .rows = {}, .axis = axis, .modifiers = modifiers, .drag = drag};
  }
};

}  // namespace chart::testing
