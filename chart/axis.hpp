#pragma once
// The two horizontal axes of a chart and the view every element draws in.
#include <cstdint>
#include <type_traits>

#include "chart/series.hpp"

namespace chart {

// A tick chart's x: the tick index with the time that travels with it. Only the index orders.
struct IndexX {
  std::uint64_t index = 0;
  TickTime time{};
  friend constexpr bool operator==(const IndexX&, const IndexX&) = default;
};

// Candle charts: x is Unix time in seconds, one bar per `interval`.
struct TimeAxis {
  using X = std::int64_t;
  std::int64_t interval = 60;    // seconds per bar
  std::int64_t shift = 0;        // seconds added to every item time before mapping
  float body_width = 1;          // pixels of a bar body
  float gap = 0;                 // pixels between bodies
  std::int32_t offset = 0;       // bars of empty space right of the newest bar
  std::int32_t time_offset = 0;  // seconds east of UTC in which time labels are shown
};

// Tick charts: x is a tick index, `spacing` pixels apart.
struct IndexAxis {
  using X = IndexX;
  float shift = 0;          // pixels subtracted from every x
  float spacing = 1;        // pixels per tick
  std::int32_t offset = 0;  // ticks of empty space right of the newest tick
};

// The type a chart uses on axis A: ForTime on a time axis, ForIndex on an index axis.
template <class A, class ForTime, class ForIndex>
using PerAxis = std::conditional_t<std::is_same_v<A, TimeAxis>, ForTime, ForIndex>;

// The horizontal view of one draw pass.
template <class A>
struct XView {
  const A* axis = nullptr;
  typename A::X first{};  // smallest first x over all elements
  typename A::X last{};   // largest last x over all elements
  float left = 0;         // left pixel edge of the plot
  float right = 0;        // right pixel edge of the plot: canvas width - 100
};

// Pixel x of a bar time on a time axis; the bar index is rounded half up in double precision.
float time_x(const XView<TimeAxis>& view, std::int64_t time);
// Pixel x of a tick index on an index axis, in single precision.
float index_x(const XView<IndexAxis>& view, std::uint64_t index);

}  // namespace chart

namespace chart {

// Whether x grows with time (or index) on this axis, so that visible items of an ascending
// series form one run.
inline bool ascending(const TimeAxis& axis) {
  return axis.interval > 0 && axis.body_width + axis.gap > 0;
}
inline bool ascending(const IndexAxis& axis) { return axis.spacing > 0; }

}  // namespace chart
