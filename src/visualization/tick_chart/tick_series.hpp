#pragma once
// The series of a tick chart: a market's top-of-book updates and trades merged onto one axis of
// tick positions, each change of the best prices and each trade worth showing taking the next.
//
// The merge is a walk along both lists that can stop at their ends and go on when they grow, so
// that a stream batch costs what it brings, not the whole lists again. A step whose outcome the
// lists' ends could still change (a trade with no spread after it yet, a spread with no trade
// after it yet) is provisional: the steps before the first of them are settled, and growth of a
// list a provisional step depends on takes the merge back to the settled point. Trims at the
// lists' fronts merge the new beginning again until it meets a settled step of the old one.
// Whatever the path, the series equals what a single merge of the current lists makes (ticks
// numbered from the series' first tick instead of 0: only their differences are drawn).
#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "data/list_mark.hpp"
#include "data/order_book.hpp"
#include "data/trade.hpp"
#include "src/visualization/series_records.hpp"
#include "src/visualization/tick_chart/tick_list.hpp"

namespace visualization {

namespace detail {

inline constexpr std::uint64_t kNoSpread = UINT64_MAX;

// Where the merge stands. Positions count the items since their list's generation began (see
// data::ListMark), so they survive trims at the front.
struct MergeState {
  std::uint64_t tick = 0;              // the next tick index
  std::uint64_t trade = 0;             // the current trade
  std::uint64_t spread = 0;            // the next spread update
  std::uint64_t in_force = kNoSpread;  // the spread in force
  bool started = false;                // the trades before the first spread are skipped
  // Runs the lists' ends cut short, which growth of the list continues: the trades skipped
  // before the first spread, the unchanged updates after the spread in force and the trades at
  // the price of the last trade.
  bool scanning = false;
  bool skipping = false;
  bool grouping = false;
  double group_price = 0;
};

// A spread update that took a tick, with the trade then current: where two merges meet.
struct AppliedSpread {
  std::uint64_t index = 0;  // the tick
  std::uint64_t spread = 0;
  std::uint64_t trade = 0;
};

// The precision the spread amount of a line tick was counted in.
struct LinePrecision {
  std::uint64_t index = 0;
  std::uint8_t precision = 0;
};

// The merge's bookkeeping, kept with the series.
struct MergeBook {
  MergeState settled;  // before the first provisional step
  MergeState end;      // after the last step
  // The provisional steps after `settled` depend on the trades' end, the spreads' end.
  bool needs_trades = false;
  bool needs_spreads = false;
  data::ListMark trades_mark;
  data::ListMark spreads_mark;
  std::uint64_t trades_end = 0;  // positions past the last item seen
  std::uint64_t spreads_end = 0;
  bool show_trades = false;
  // Where the trades before the first spread ended when it was first: a later first spread no
  // earlier than it skips at least those.
  std::int64_t head_time = 0;
  std::uint64_t head_trade = 0;
  bool head_known = false;
  TickList<AppliedSpread> applied;
  TickList<LinePrecision> precisions;
  std::array<std::uint32_t, 256> precision_count{};
  // Forgets everything but the lists' storage.
  void clear();
};

}  // namespace detail

struct TickSeries {
  TickList<TickPoint> trades;
  TickList<TickBar> trade_amounts;
  TickList<TickPoint> bid_line;
  TickList<TickPoint> ask_line;
  TickList<TickPoint> spread_amount;
  TickList<TickPoint> spread_bps;
  // The finest precision of the prices the spread amounts were counted from.
  std::uint8_t spread_precision = 0;
  // The index of the oldest tick, and the one past the newest.
  std::uint64_t first_tick = 0;
  std::uint64_t end_tick = 0;
  // Every series is in tick order: the builder hands out tick positions in order.
  static constexpr bool kAscending = true;

  // Tick positions in use.
  std::uint64_t tick_count() const { return end_tick - first_tick; }
  // Whether the series were last caught up with the lists at these marks: if not, they are
  // stale.
  bool merged_from(data::ListMark trades, data::ListMark spreads) const {
    return book.trades_mark == trades && book.spreads_mark == spreads;
  }
  void clear();

  detail::MergeBook book;
};

// The lists a tick series is merged from, with the store's marks of them.
struct TradeSource {
  std::span<const data::Trade> trades;
  data::ListMark mark;
};
struct SpreadSource {
  const std::deque<data::Spread>& spreads;
  data::ListMark mark;
};

// Fills `out` (its storage is reused) and returns the number of tick positions used.
// `show_trades`: trades are drawn as markers, so every trade after the first spread is shown.
std::uint64_t build_tick_series(std::span<const data::Trade> trades,
                                const std::deque<data::Spread>& spreads, bool show_trades,
                                TickSeries& out);

// Brings `series` up to date with the lists, from where it was left: what build_tick_series
// would make of them, ticks numbered on from the series' own. Lists the store holds under other
// generations than those the series was merged from (or under none) are merged afresh. Returns
// whether the series changed.
bool catch_up_tick_series(const TradeSource& trades, const SpreadSource& spreads, bool show_trades,
                          TickSeries& series);

}  // namespace visualization
