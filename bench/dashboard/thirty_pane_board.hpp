#pragma once
// The heaviest board a user can make: 30 panes of every module kind over ten markets the local
// service carries, in five rows of six. The frame benchmark draws it, and the whole-program
// measurements (scripts/measure) store it as the demo account's saved dashboard.
#include <array>

#include "data/dashboard/dashboard.hpp"

namespace bench {

// Markets of the local service that the client's starting dashboard also names.
inline constexpr std::array<dashboard::MarketId, 10> kBoardMarkets{
    dashboard::MarketId{87},   dashboard::MarketId{579}, dashboard::MarketId{247},
    dashboard::MarketId{65},   dashboard::MarketId{588}, dashboard::MarketId{96},
    dashboard::MarketId{4961}, dashboard::MarketId{68},  dashboard::MarketId{95},
    dashboard::MarketId{5}};

inline constexpr int kBoardRows = 5;
inline constexpr int kBoardColumns = 6;

// The 30-pane board alone.
dashboard::Board thirty_pane_board();

// A dashboard whose selected board is the 30-pane one, at the top update rate, with the starting
// dashboard's smaller boards before and after it so that switching boards has somewhere to go.
dashboard::Dashboard thirty_pane_dashboard();

}  // namespace bench
