#pragma once
// The body of every dashboard pane, built afresh on every view pass from the pane's state and
// the live market data. While the data a module needs is loading or has failed, a placeholder
// text stands in for it. The chart and summary bodies keep what they derive in the pane until
// clear_visualization_cache drops it, with the marks (data::ListMark) of the lists they derived
// it from; where the store's marks have moved on since, whatever moved them, they bring it up to
// date with the market's data, redrawing only what the new data moved.
#include "data/market_data.hpp"
#include "src/visualization/module_message.hpp"
#include "src/visualization/pane_state.hpp"
#include "src/visualization/theme.hpp"
#include "ui/element.hpp"

namespace visualization {

inline constexpr std::string_view kLoadingText = "Loading...";
inline constexpr std::string_view kFailedText = "An unexpected error occurred...";
inline constexpr std::string_view kUnsupportedText =
    "This module is not supported in this version.";

// `configuring`: the dashboard's configuration panel is open; `focused`: this pane has the
// pane grid's focus.
ui::Element<ModuleMessage> view_module(PaneState& pane, const MarketCatalogue& catalogue,
                                       const data::MarketData& data, bool configuring, bool focused,
                                       const ThemeHandle& theme, const TimeSettings& time);

// Drops what the pane derived from market data; the next view pass rebuilds it.
void clear_visualization_cache(PaneState& pane);

// A text with the default font, size and colour, centred in a container that fills the pane.
ui::Element<ModuleMessage> placeholder(std::string_view text);

}  // namespace visualization
