#pragma once
// A pane's module between its live form and its saved form, and the market(s) it shows.
#include <cstdint>
#include <optional>
#include <span>

#include "data/dashboard/module.hpp"
#include "src/visualization/pane_state.hpp"

namespace dashboard {

// A chart's scroll when it opens: the newest bar with the most room right of it that dragging
// allows.
inline constexpr std::int32_t kInitialChartOffset = 3;

// The live form of a saved module, charts scrolled to their initial offset.
visualization::PaneState pane_from_module(const Module& module);

// The saved module of a live pane: its settings without offsets, caches or widget states.
Module saved_module(const visualization::PaneState& pane);

// The same kind and settings on another market, with empty caches and the initial scroll. A watch
// list lists that one market; empty, text and unknown panes are copied unchanged.
visualization::PaneState with_market(const visualization::PaneState& pane, MarketId market);

// A copy of a pane's kind, markets and settings without its caches, for the clipboard.
visualization::PaneState settings_copy(const visualization::PaneState& pane);

// The one market of a chart, order book, tick chart, summary, ticker or time & sales pane.
std::optional<MarketId> single_market(const visualization::PaneState& pane);
// The markets a pane can give to another: its one market, or a watch list's list.
std::span<const MarketId> markets_of(const visualization::PaneState& pane);

}  // namespace dashboard
