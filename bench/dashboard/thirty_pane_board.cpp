#include "bench/dashboard/thirty_pane_board.hpp"

#include <string>
#include <vector>

#include "data/dashboard/starting_dashboard.hpp"

namespace bench {

namespace {

using namespace dashboard;

// A module of kind `T` on `market`, its other settings as a new pane has them.
template <class T>
Module on_market(MarketId market) {
  T module;
  module.market = market;
  return Module{module};
}

// Pane `i` of the board: ten module kinds in turn, the market moving on by three each pane so
// that every row mixes markets.
Module pane(std::size_t i) {
  const MarketId market = kBoardMarkets[(i * 3) % kBoardMarkets.size()];
  switch (i % 10) {
    case 0:
      return on_market<Module::Chart>(market);
    case 1:
      return on_market<Module::TickChart>(market);
    case 2:
      return on_market<Module::OrderBook>(market);
    case 3: {
      Module::OrderBook book;
      book.market = market;
      book.grouping = Float{1, 0};
      book.bar_mode = BarMode::Cumulative;
      book.orientation = Orientation::Horizontal;
      return Module{book};
    }
    case 4:
      return on_market<Module::TimeSales>(market);
    case 5:
      return Module{Module::Summary{market}};
    case 6:
      return on_market<Module::Ticker>(market);
    case 7: {
      WatchList list;
      list.markets.assign(kBoardMarkets.begin(), kBoardMarkets.end());
      list.label = "Majors";
      return Module{list};
    }
    case 8: {
      Text text;
      text.content = "Desk notes";
      return Module{text};
    }
    default: {
      Module::Chart chart;
      chart.market = market;
      chart.interval = Interval::FifteenMinute;
      return Module{chart};
    }
  }
}

// `parts` side by side (or stacked), each given the same share.
Content even(Axis axis, std::vector<Content> parts, std::size_t first = 0) {
  const std::size_t left = parts.size() - first;
  if (left == 1) return std::move(parts[first]);
  Content head = std::move(parts[first]);
  return split(axis, 1.0f / static_cast<float>(left), std::move(head),
               even(axis, std::move(parts), first + 1));
}

}  // namespace

Board thirty_pane_board() {
  std::vector<Content> rows;
  for (int r = 0; r < kBoardRows; ++r) {
    std::vector<Content> cells;
    for (int c = 0; c < kBoardColumns; ++c)
      cells.push_back(leaf(pane(static_cast<std::size_t>(r * kBoardColumns + c))));
    rows.push_back(even(Axis::Vertical, std::move(cells)));
  }
  return Board{Uuid::new_v4(), "Thirty", even(Axis::Horizontal, std::move(rows))};
}

Dashboard thirty_pane_dashboard() {
  Dashboard d = starting_dashboard(std::nullopt);
  d.boards.previous.push_back(std::move(d.boards.selected));
  d.boards.selected = thirty_pane_board();
  d.update_rate = Dashboard::kMaxUpdateRate;
  return d;
}

}  // namespace bench
