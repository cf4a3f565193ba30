#pragma once
// What both chart panes hand the chart engine besides their axis: the rows' proportions, the
// fonts, the three colours and the pane's caches and shared cells.
#include <cstdint>
#include <vector>

#include "chart/chart.hpp"
#include "src/font.hpp"
#include "src/visualization/theme.hpp"

namespace visualization {

// The price row takes four parts of a chart's height, and every row below it (volume, spread,
// trade amounts) one part with at most one pixel of padding.
inline constexpr float kPriceRowShare = 4;
inline constexpr float kLowerRowShare = 1;
inline constexpr float kLowerRowPadding = 1;

template <class A>
chart::Row<A> chart_row(float max_padding, float share) {
  chart::Row<A> row;
  row.max_padding = max_padding;
  row.height = {chart::RowHeight::Portion{share}};
  return row;
}

template <class A>
chart::Row<A> price_row(float max_padding) {
  return chart_row<A>(max_padding, kPriceRowShare);
}

template <class A>
chart::Row<A> lower_row() {
  return chart_row<A>(kLowerRowPadding, kLowerRowShare);
}

template <class A, class Pane>
chart::Chart<A> pane_chart(Pane& pane, std::vector<chart::Row<A>> rows, A axis,
                           std::uint64_t item_count, bool focused, const Palette& palette) {
  return chart::Chart<A>{
      .state = pane.chart_state,
      .rows = std::move(rows),
      .axis = axis,
      .font = ::Font::DM_SANS_REGULAR,
      .time_font = ::Font::DM_SANS_REGULAR,
      .background = palette.pane_background(),
      .line_color = palette.faint_text(),
      .text_color = palette.text(),
      .border = false,
      .item_count = item_count,
      .modifiers = pane.modifiers,
      .drag = pane.drag,
      .offset = pane.offset,
      .focused = focused,
  };
}

}  // namespace visualization
