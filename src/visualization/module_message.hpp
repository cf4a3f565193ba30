#pragma once
// What a pane body emits; the dashboard screen wraps it with the pane's id.
#include <variant>

#include "chart/message.hpp"
#include "data/dashboard/watch_list.hpp"

namespace visualization {

struct ModuleMessage {
  // The empty pane's "Configure" button.
  struct Configure {
    friend constexpr bool operator==(Configure, Configure) = default;
  };
  // The candle chart's canvas.
  struct Chart {
    chart::ChartMessage message;
    friend constexpr bool operator==(const Chart&, const Chart&) = default;
  };
  // The tick chart's canvas.
  struct TickChart {
    chart::TickChartMessage message;
    friend constexpr bool operator==(const TickChart&, const TickChart&) = default;
  };
  // A watch list column header.
  struct SortWatchList {
    dashboard::Column column;
    friend constexpr bool operator==(SortWatchList, SortWatchList) = default;
  };
  std::variant<Configure, Chart, TickChart, SortWatchList> value;
  friend constexpr bool operator==(const ModuleMessage&, const ModuleMessage&) = default;
};

}  // namespace visualization
