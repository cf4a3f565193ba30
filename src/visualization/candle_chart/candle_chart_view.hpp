#pragma once
// The body of a candle chart pane: builds the series when they are absent, then hands the chart
// engine a candle row and a volume row over a time axis.
#include "chart/axis.hpp"
#include "chart/chart.hpp"
#include "data/candle.hpp"
#include "data/list_mark.hpp"
#include "src/visualization/candle_chart/candle_chart.hpp"
#include "src/visualization/module_message.hpp"
#include "src/visualization/pane_state.hpp"
#include "src/visualization/theme.hpp"
#include "ui/element.hpp"

namespace visualization {

// The chart the engine draws, borrowing the pane's series and state; `series` must be present.
chart::Chart<chart::TimeAxis> candle_chart(CandleChart& pane, bool focused, const Palette& palette,
                                           const TimeSettings& time);

// Builds the series when absent, or catches them up when the store's list of the pane's interval
// has moved on from the mark they were derived at (`mark`: where it stands now), then the chart
// element.
ui::Element<ModuleMessage> view_candle_chart(CandleChart& pane, const data::CandleSet& candles,
                                             data::ListMark mark, bool focused,
                                             const ThemeHandle& theme, const TimeSettings& time);

}  // namespace visualization
