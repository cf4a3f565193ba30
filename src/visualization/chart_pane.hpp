#pragma once
// What both chart panes hand the chart engine besides their rows and axis: the fonts, the three
// colours and the pane's caches and shared cells.
#include <cstdint>
#include <vector>

#include "chart/chart.hpp"
#include "src/font.hpp"
#include "src/visualization/theme.hpp"

namespace visualization {

template <class A, class Pane>
chart::Chart<A> pane_chart(Pane& pane, std::vector<chart::Row<A>> rows, A axis,
                           std::uint64_t item_count, bool focused, const Palette& palette) {
  return chart::Chart<A>{
      .state = pane.chart_state,
      .rows = std::move(rows),
      .axis = axis,
      .font = ::Font::DM_SANS_REGULAR,
      .time_font = ::Font::DM_SANS_REGULAR,
      .background = palette[entry::kChartBackground],
      .line_color = palette[entry::kGridLine],
      .text_color = palette[entry::kText],
      .border = false,
      .item_count = item_count,
      .modifiers = pane.modifiers,
      .drag = pane.drag,
      .offset = pane.offset,
      .focused = focused,
  };
}

}  // namespace visualization
