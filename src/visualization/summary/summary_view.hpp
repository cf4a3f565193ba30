#pragma once
// The body of a summary pane: the last price and change, the day's price line with volumes, and
// the range, volume and liquidity rows.
#include "data/candle.hpp"
#include "data/liquidity.hpp"
#include "data/market.hpp"
#include "data/summary.hpp"
#include "src/visualization/module_message.hpp"
#include "src/visualization/pane_state.hpp"
#include "src/visualization/theme.hpp"
#include "ui/element.hpp"

namespace visualization {

ui::Element<ModuleMessage> view_summary(PaneState::Summary& pane, const data::Market& market,
                                        const data::ResponseResult& summary,
                                        const data::CandleSet& candles,
                                        const data::Liquidity& liquidity, const ThemeHandle& theme);

}  // namespace visualization
