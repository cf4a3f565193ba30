#pragma once
// The series of a tick chart: a market's top-of-book updates and trades merged onto one axis of
// tick positions, each change of the best prices and each trade worth showing taking the next.
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "data/order_book.hpp"
#include "data/trade.hpp"
#include "src/visualization/series_records.hpp"

namespace visualization {

struct TickSeries {
  std::vector<TickPoint> trades;
  std::vector<TickBar> trade_amounts;
  std::vector<TickPoint> bid_line;
  std::vector<TickPoint> ask_line;
  std::vector<TickPoint> spread_amount;
  std::vector<TickPoint> spread_bps;
  // The finest precision of the prices the spread amounts were counted from.
  std::uint8_t spread_precision = 0;
  // Every series is in tick order: the builder hands out tick positions in order.
  static constexpr bool kAscending = true;
  void clear();
};

// Fills `out` (its storage is reused) and returns the number of tick positions used.
// `show_trades`: trades are drawn as markers, so every trade after the first spread is shown.
std::uint64_t build_tick_series(std::span<const data::Trade> trades,
                                const std::deque<data::Spread>& spreads, bool show_trades,
                                TickSeries& out);

}  // namespace visualization
