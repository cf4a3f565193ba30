#include "chart/axes.hpp"

namespace chart {

void draw_time_axes(const Chart<TimeAxis>&, const XView<TimeAxis>&, std::span<const RowScale>,
                    Surface&) {}
void draw_index_axes(const Chart<IndexAxis>&, std::span<const RowScale>, Surface&) {}

}  // namespace chart
