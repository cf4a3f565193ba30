#pragma once
// Finds the items of a series whose x lies inside the view.
#include <algorithm>
#include <cstddef>
#include <span>

#include "chart/axis.hpp"

namespace chart {

// Whether the visible items of a series on `axis` form one run that halving can find: the
// series is known to be in order (`series_ascending`) and x grows with it on this axis.
template <class A>
bool searchable(bool series_ascending, const A& axis) {
  return series_ascending && ascending(axis);
}

struct Run {
  std::size_t first = 0;   // the first visible item, or the series' size when none is
  std::size_t end = 0;     // one past the last item of the run that starts at `first`
  bool contiguous = true;  // false: items after `end` may be visible again
};

// The run of visible items that starts at the first visible one. When x grows with the item
// (`ascending`: a series known to be in order, on an axis whose x grows with time or index), the
// visible items are exactly that run and two binary searches find it; otherwise the series is
// scanned from its start.
template <class T, class XOf>
Run visible_run(std::span<const T> series, XOf&& x_of, float left, float right, bool ascending) {
  const std::size_t n = series.size();
  const auto visible = [&](const T& item) {
    const float x = x_of(item);
    return left <= x && x <= right;
  };
  if (ascending) {
    const auto begin = series.begin();
    const auto first =
        std::partition_point(begin, series.end(), [&](const T& item) { return x_of(item) < left; });
    if (first == series.end() || !visible(*first)) return {n, n, true};
    const auto end = std::partition_point(first, series.end(),
                                          [&](const T& item) { return x_of(item) <= right; });
    return {static_cast<std::size_t>(first - begin), static_cast<std::size_t>(end - begin), true};
  }
  std::size_t first = 0;
  while (first < n && !visible(series[first])) ++first;
  std::size_t end = first;
  while (end < n && visible(series[end])) ++end;
  return {first, end, false};
}

// Calls `f(index)` for every visible item, whether or not they are adjacent.
template <class T, class XOf, class F>
void for_each_visible(std::span<const T> series, XOf&& x_of, float left, float right,
                      bool ascending, F&& f) {
  const Run run = visible_run(series, x_of, left, right, ascending);
  for (std::size_t i = run.first; i < run.end; ++i) f(i);
  if (run.contiguous) return;
  for (std::size_t i = run.end; i < series.size(); ++i) {
    const float x = x_of(series[i]);
    if (left <= x && x <= right) f(i);
  }
}

}  // namespace chart
