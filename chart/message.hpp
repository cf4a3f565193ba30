#pragma once
// What charts report to their panes, and the drag the pane keeps for them.
#include <cstdint>
#include <variant>

namespace chart {

// What a candle chart reports.
struct ChartMessage {
  struct Offset {
    std::int32_t bars = 0;
    friend constexpr bool operator==(Offset, Offset) = default;
  };
  struct Zoom {
    float spacing = 0;  // new bar spacing in pixels
    friend constexpr bool operator==(Zoom, Zoom) = default;
  };
  struct CtrlUp {
    friend constexpr bool operator==(CtrlUp, CtrlUp) = default;
  };
  struct CtrlDown {
    friend constexpr bool operator==(CtrlDown, CtrlDown) = default;
  };
  std::variant<Offset, Zoom, CtrlUp, CtrlDown> value;
  friend constexpr bool operator==(const ChartMessage&, const ChartMessage&) = default;
};

// What a tick chart reports.
struct TickChartMessage {
  struct Offset {
    std::int32_t ticks = 0;
    friend constexpr bool operator==(Offset, Offset) = default;
  };
  struct Spacing {
    std::uint8_t level = 0;  // 0 to 9
    friend constexpr bool operator==(Spacing, Spacing) = default;
  };
  std::variant<Offset, Spacing> value;
  friend constexpr bool operator==(const TickChartMessage&, const TickChartMessage&) = default;
};

// A drag in progress; the pane owns it so that it outlives every chart.
struct DragState {
  std::uint32_t dragging = 0;  // 1 while a left-button drag is on
  float start_x = 0;           // cursor x at the press, relative to the chart's left edge
  std::int32_t start_offset = 0;
};

}  // namespace chart
