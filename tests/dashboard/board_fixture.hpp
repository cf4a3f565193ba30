#pragma once
// Boards built from a few modules, for the screen's tests.
#include "data/dashboard/dashboard.hpp"

namespace dashboard::testing {

// A market id written as its number.
inline MarketId m(std::uint64_t id) { return MarketId{id}; }

inline Module chart_on(std::uint64_t market) { return Module{Module::Chart{MarketId{market}}}; }
inline Module summary_on(std::uint64_t market) { return Module{Module::Summary{MarketId{market}}}; }
inline Module tick_chart_on(std::uint64_t market) {
  return Module{Module::TickChart{MarketId{market}}};
}
inline Module ticker_on(std::uint64_t market, bool spread) {
  return Module{Module::Ticker{MarketId{market}, 1.0f, spread}};
}

// Chart | (summary over tick chart), all on market 7.
inline Board three_pane_board() {
  return Board{Uuid{}, "Main",
               split(Axis::Vertical, 0.6f, leaf(chart_on(7)),
                     split(Axis::Horizontal, 0.5f, leaf(summary_on(7)), leaf(tick_chart_on(7))))};
}

}  // namespace dashboard::testing
