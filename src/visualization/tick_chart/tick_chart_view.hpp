#pragma once
// The body of a tick chart pane: merges the series when they are absent, then hands the chart
// engine the price row and the optional spread and trade-amount rows over a tick axis.
#include <deque>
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

// Merges the series when absent, or catches them up when the pane is behind its market's
// lists, then the chart element.
ui::Element<ModuleMessage> view_tick_chart(TickChart& pane, const TradeSource& trades,
                                           const SpreadSource& spreads, bool focused,
                                           const ThemeHandle& theme);

}  // namespace visualization
