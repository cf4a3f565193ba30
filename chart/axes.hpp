#pragma once
// The axes layer: row separators, value axes with ticks and tags, the time band and the
// crosshair.
#include <span>

#include "chart/chart.hpp"

namespace chart {

void draw_time_axes(const Chart<TimeAxis>& chart, const XView<TimeAxis>& view,
                    std::span<const RowScale> scales, Surface& frame);
void draw_index_axes(const Chart<IndexAxis>& chart, std::span<const RowScale> scales,
                     Surface& frame);

}  // namespace chart
