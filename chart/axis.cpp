#include "chart/axis.hpp"

#include <cmath>

namespace chart {

namespace {

// last - (time + shift) as a double: exact i64 arithmetic where it fits, else in doubles,
// so extreme times from a peer never overflow.
double bars_back(std::int64_t last, std::int64_t time, std::int64_t shift) {
  std::int64_t shifted = 0, difference = 0;
  if (!__builtin_add_overflow(time, shift, &shifted) &&
      !__builtin_sub_overflow(last, shifted, &difference))
    return static_cast<double>(difference);
  return static_cast<double>(last) - (static_cast<double>(time) + static_cast<double>(shift));
}

}  // namespace

float time_x(const XView<TimeAxis>& view, std::int64_t time) {
  const TimeAxis& axis = *view.axis;
  const float index = static_cast<float>(std::floor(
      bars_back(view.last, time, axis.shift) / static_cast<double>(axis.interval) + 0.5));
  return view.right -
         (axis.body_width + axis.gap) * ((static_cast<float>(axis.offset) + index) + 0.5f);
}

float index_x(const XView<IndexAxis>& view, std::uint64_t index) {
  const IndexAxis& axis = *view.axis;
  const float back = static_cast<float>(view.last.index - index);
  return (view.right - (static_cast<float>(axis.offset) + back) * axis.spacing) - axis.shift;
}

}  // namespace chart
