#pragma once
// The body of a tick chart pane: merges the series when they are absent, then hands the chart
// engine the price row and the optional spread and trade-amount rows over a tick axis.
#include <deque>
#include <optional>
#include <span>

#include "chart/axis.hpp"
#include "chart/chart.hpp"
#include "data/trade.hpp"
#include "src/visualization/module_message.hpp"
#include "src/visualization/theme.hpp"
#include "src/visualization/tick_chart/tick_chart.hpp"
#include "ui/element.hpp"

namespace visualization {

// The chart the engine draws, borrowing the pane's series and state; `series` must be present.
chart::Chart<chart::IndexAxis> tick_chart(TickChart& pane, bool focused, const Palette& palette);

// The trades a chart merges with a spread list that ended at `end` (see
// data::MarketData::spread_end): those up to the end, so that the chart keeps what it drew up
// to a lost connection and ends there; all of them while the list runs.
std::span<const data::Trade> trades_until(std::span<const data::Trade> trades,
                                          std::optional<data::Timestamp> end);

// Merges the series when absent, or catches them up when either list has moved on from the
// marks they were merged at, then the chart element.
ui::Element<ModuleMessage> view_tick_chart(TickChart& pane, const TradeSource& trades,
                                           const SpreadSource& spreads, bool focused,
                                           const ThemeHandle& theme);

}  // namespace visualization
