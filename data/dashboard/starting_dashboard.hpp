#pragma once
// The dashboard an account starts with before it has saved one of its own.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "data/dashboard/dashboard.hpp"

namespace dashboard {

// Markets of the "Tickers" board for an account without a watch list.
inline constexpr std::array<MarketId, 18> DEFAULT_MARKETS{
    579, 87, 247, 65, 588, 96, 4961, 68, 95, 5, 11356, 61194, 52519, 133, 1128, 137, 61771, 33359};

// Three boards: "Sample Board" (selected), "Watchlist" and "Tickers", the last showing the first
// 16 ids of the watch list, or of DEFAULT_MARKETS when there is none. A present list is used
// as it is, even when empty. Every call draws new board ids.
Dashboard starting_dashboard(const std::optional<std::vector<MarketId>>& watch_list);

// One 2 by 2 block of tickers from the next four slots, row by row; an empty slot, or one past
// the end, is an empty pane.
Content ticker_block(std::span<const std::optional<MarketId>>& slots);

}  // namespace dashboard
