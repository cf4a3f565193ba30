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
    MarketId{579},   MarketId{87},    MarketId{247},   MarketId{65},  MarketId{588},
    MarketId{96},    MarketId{4961},  MarketId{68},    MarketId{95},  MarketId{5},
    MarketId{11356}, MarketId{61194}, MarketId{52519}, MarketId{133}, MarketId{1128},
    MarketId{137},   MarketId{61771}, MarketId{33359}};

// Three boards: "Sample Board" (selected), "Watchlist" and "Tickers", the last showing the first
// 16 ids of the watch list, or of DEFAULT_MARKETS when there is none. A present list is used
// as it is, even when empty. Every call draws new board ids.
Dashboard starting_dashboard(const std::optional<std::vector<MarketId>>& watch_list);

// One 2 by 2 block of tickers from the next four slots, row by row; an empty slot, or one past
// the end, is an empty pane.
Content ticker_block(std::span<const std::optional<MarketId>>& slots);

}  // namespace dashboard
