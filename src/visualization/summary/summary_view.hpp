#pragma once
// The body of a summary pane: the last price and change, the day's price line with volumes, and
// the range, volume and liquidity rows.
#include "data/candle.hpp"
#include "data/liquidity.hpp"
#include "data/list_mark.hpp"
#include "data/market.hpp"
#include "data/summary.hpp"
#include "src/visualization/module_message.hpp"
#include "src/visualization/pane_state.hpp"
#include "src/visualization/theme.hpp"
#include "ui/element.hpp"

namespace visualization {

// The candles the price line is drawn from.
inline constexpr data::Interval kSummaryInterval = data::Interval::FifteenMinute;

// `mark`: where the store's list of `candles` of kSummaryInterval stands.
ui::Element<ModuleMessage> view_summary(PaneState::Summary& pane, const data::Market& market,
                                        const data::ResponseResult& summary,
                                        const data::CandleSet& candles, data::ListMark mark,
                                        const data::Liquidity& liquidity, const ThemeHandle& theme);

}  // namespace visualization
