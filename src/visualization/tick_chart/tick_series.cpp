#include "src/visualization/tick_chart/tick_series.hpp"

#include <algorithm>
#include <cmath>

#include "src/visualization/numbers.hpp"

namespace visualization {

namespace {

using detail::AppliedSpread;
using detail::LinePrecision;
using detail::MergeBook;
using detail::MergeState;

constexpr double kBasisPoints = 10000;
// From 2^53 on a double no longer counts whole units one by one.
constexpr double kWholeUnits = 9007199254740992.0;

double basis_points(double bid, double ask) { return bid > 0 ? (ask / bid - 1) * kBasisPoints : 0; }

// ask - bid counted in whole units of the finer of the two prices' last decimals: in binary
// floating point 41029.9 - 41021.7 is 8.19999999999709, so a spread that stays at 8.2 while both
// prices move would draw as a square wave of rounding noise.
double spread_amount(const data::Float& bid, const data::Float& ask) {
  const double scale = decimal_scale(std::max(bid.precision, ask.precision));
  const double low = std::round(bid.value * scale);
  const double high = std::round(ask.value * scale);
  if (!(std::fabs(low) < kWholeUnits && std::fabs(high) < kWholeUnits))
    return ask.value - bid.value;
  return (high - low) / scale;
}

// The lower or the higher of two prices with its precision; a NaN one is ignored.
data::Float lower(const data::Float& a, const data::Float& b) {
  return std::isnan(a.value) || b.value < a.value ? b : a;
}
data::Float higher(const data::Float& a, const data::Float& b) {
  return std::isnan(a.value) || b.value > a.value ? b : a;
}

// Updates that leave both best prices as they are take no position (NaN never equals).
bool same_prices(const data::Spread& a, const data::Spread& b) {
  return a.bid.price.value == b.bid.price.value && a.ask.price.value == b.ask.price.value;
}

// Both lists, addressed by position since their generation began.
struct Sources {
  std::span<const data::Trade> trades;
  std::uint64_t trade_base;
  const std::deque<data::Spread>& spreads;
  std::uint64_t spread_base;

  std::uint64_t trades_end() const { return trade_base + trades.size(); }
  std::uint64_t spreads_end() const { return spread_base + spreads.size(); }
  const data::Trade& trade(std::uint64_t at) const { return trades[at - trade_base]; }
  const data::Spread& spread(std::uint64_t at) const {
    return spreads[static_cast<std::size_t>(at - spread_base)];
  }
};

// Where one run of the merge writes: room made once in each list, filled through pointers.
struct Output {
  TickSeries& series;
  TickPoint* trades;
  TickBar* amounts;
  TickPoint* bid;
  TickPoint* ask;
  TickPoint* amount;
  TickPoint* bps;
  LinePrecision* precision;
  AppliedSpread* applied;

  // Room for `ticks` more ticks, of which at most `trade_ticks` show a trade and at most
  // `spread_ticks` a spread update.
  Output(TickSeries& s, std::size_t ticks, std::size_t trade_ticks, std::size_t spread_ticks)
      : series(s),
        trades(s.trades.extend(trade_ticks)),
        amounts(s.trade_amounts.extend(trade_ticks)),
        bid(s.bid_line.extend(ticks)),
        ask(s.ask_line.extend(ticks)),
        amount(s.spread_amount.extend(ticks)),
        bps(s.spread_bps.extend(ticks)),
        precision(s.book.precisions.extend(ticks)),
        applied(s.book.applied.extend(spread_ticks)) {}

  void finish() {
    series.trades.end_at(trades);
    series.trade_amounts.end_at(amounts);
    series.bid_line.end_at(bid);
    series.ask_line.end_at(ask);
    series.spread_amount.end_at(amount);
    series.spread_bps.end_at(bps);
    series.book.precisions.end_at(precision);
    series.book.applied.end_at(applied);
  }
};

// One run of the merge: from `state` to the lists' ends, or to the meeting with an older merge
// when `meets` says so before a spread update is applied.
template <class Meets>
struct Merge {
  const Sources& in;
  bool show_trades;
  MergeState& state;
  MergeBook& book;
  Output* out;  // none while only setting up or resuming, which write nothing
  Meets meets;
  // No step since `book.settled` has depended on a list's end.
  bool settled = true;

  bool has_trade() const { return state.trade < in.trades_end(); }
  bool has_spread() const { return state.spread < in.spreads_end(); }

  void provisional_on_trades() {
    settled = false;
    book.needs_trades = true;
  }
  void provisional_on_spreads() {
    settled = false;
    book.needs_spreads = true;
  }
  void step_done() {
    if (settled) book.settled = state;
  }

  void append_lines(data::Timestamp time, const data::Float& bid, const data::Float& ask) {
    const std::uint64_t i = state.tick;
    *out->bid++ = {i, time, bid.value};
    *out->ask++ = {i, time, ask.value};
    *out->amount++ = {i, time, spread_amount(bid, ask)};
    *out->bps++ = {i, time, basis_points(bid.value, ask.value)};
    const std::uint8_t precision = std::max(bid.precision, ask.precision);
    *out->precision++ = {i, precision};
    ++book.precision_count[precision];
  }

  // The trades before the first spread update are never shown.
  void scan() {
    const data::Timestamp first = in.spreads.front().time;
    while (has_trade() && in.trade(state.trade).time < first) ++state.trade;
    state.scanning = !has_trade();
  }
  void skip_unchanged() {
    const data::Spread& in_force = in.spread(state.in_force);
    while (has_spread() && same_prices(in.spread(state.spread), in_force)) ++state.spread;
    state.skipping = !has_spread();
  }
  // Trades at the last trade's price before the next spread update are not shown.
  void skip_same_price() {
    while (has_trade() && in.trade(state.trade).price.value == state.group_price &&
           !(has_spread() && in.trade(state.trade).time >= in.spread(state.spread).time))
      ++state.trade;
    state.grouping = !has_trade();
  }

  void setup() {
    state.trade = std::max(state.trade, in.trade_base);
    state.spread = in.spread_base;
    state.started = true;
    if (in.spreads.empty()) {
      provisional_on_spreads();  // a first spread would skip the trades before it
      return;
    }
    scan();
    book.head_time = in.spreads.front().time.time_since_epoch().count();
    book.head_trade = state.trade;
    book.head_known = true;
  }

  // Continues the runs the lists' ends cut short where they have grown.
  void resume() {
    if (state.scanning) scan();
    if (state.skipping) skip_unchanged();
    if (state.grouping) skip_same_price();
  }

  void apply_spread() {
    const data::Spread& spread = in.spread(state.spread);
    *out->applied++ = {state.tick, state.spread, state.trade};
    append_lines(spread.time, spread.bid.price, spread.ask.price);
    ++state.tick;
    state.in_force = state.spread;
    ++state.spread;
    skip_unchanged();
  }

  void apply_trade() {
    const data::Trade& trade = in.trade(state.trade);
    state.group_price = trade.price.value;
    ++state.trade;
    skip_same_price();
    bool shown = false;
    if (show_trades) {
      *out->trades++ = {state.tick, trade.time, trade.price.value};
      *out->amounts++ = {state.tick, trade.time, trade.amount.value, true};
      shown = true;
    }
    if (state.in_force != detail::kNoSpread) {
      const data::Spread& c = in.spread(state.in_force);
      const double price = trade.price.value;
      if (show_trades || price < c.bid.price.value || price > c.ask.price.value) {
        append_lines(c.time, lower(c.bid.price, trade.price), higher(c.ask.price, trade.price));
        shown = true;
      }
    }
    if (shown) ++state.tick;
  }

  // Returns false when it stopped where `meets` said.
  bool run() {
    while (true) {
      if (!has_trade()) {
        if (!has_spread()) return true;
        provisional_on_trades();  // a later trade could come before this update
        apply_spread();
        continue;
      }
      if (has_spread() && in.spread(state.spread).time <= in.trade(state.trade).time) {
        if (settled && meets(state)) return false;
        apply_spread();
      } else {
        if (!has_spread()) provisional_on_spreads();  // a later update could come first
        apply_trade();
      }
      step_done();
    }
  }
};

// The most ticks a run from `state` can add, and of those the most that show a trade and the
// most that show a spread update.
struct Room {
  std::size_t ticks, trade_ticks, spread_ticks;
};
Room room(const Sources& in, const MergeState& state) {
  const auto trades =
      static_cast<std::size_t>(in.trades_end() - std::max(state.trade, in.trade_base));
  const auto spreads =
      static_cast<std::size_t>(in.spreads_end() - std::max(state.spread, in.spread_base));
  return {trades + spreads, trades, spreads};
}

struct NeverMeets {
  bool operator()(const MergeState&) const { return false; }
};

// Runs the merge from `state` to the lists' ends, writing on after the series' lists; false
// when it stopped where `meets` said. `settled`: the state is the settled one, so settled steps
// move it on.
template <class Meets = NeverMeets>
bool run_merge(const Sources& in, bool show_trades, MergeState& state, bool settled,
               TickSeries& series, Meets meets = {}) {
  Merge<Meets> m{in, show_trades, state, series.book, nullptr, meets, settled};
  // The setup and the cut runs first: the room to make is then what is left past them.
  if (!state.started)
    m.setup();
  else
    m.resume();
  m.step_done();
  const Room r = room(in, state);
  Output out(series, r.ticks, show_trades ? r.trade_ticks : 0, r.spread_ticks);
  m.out = &out;
  const bool finished = m.run();
  out.finish();
  series.book.end = state;
  series.end_tick = state.tick;
  return finished;
}

void recount_precision(TickSeries& series) {
  const auto& count = series.book.precision_count;
  std::size_t p = count.size();
  while (p > 0 && count[p - 1] == 0) --p;
  series.spread_precision = static_cast<std::uint8_t>(p == 0 ? 0 : p - 1);
}

// Lets go of the line precisions in `gone`.
void uncount(MergeBook& book, std::span<const LinePrecision> gone) {
  for (const LinePrecision& p : gone) --book.precision_count[p.precision];
}

// Removes every tick from `index` on.
void truncate(TickSeries& series, std::uint64_t index) {
  uncount(series.book, series.book.precisions.from(index));
  for (auto* list : {&series.trades, &series.bid_line, &series.ask_line, &series.spread_amount,
                     &series.spread_bps})
    list->truncate(index);
  series.trade_amounts.truncate(index);
  series.book.precisions.truncate(index);
  series.book.applied.truncate(index);
}

void begin_afresh(TickSeries& series, const Sources& in, bool show_trades) {
  series.clear();
  series.book.show_trades = show_trades;
  MergeState state;
  run_merge(in, show_trades, state, true, series);
}

// The scratch series a new beginning is merged into before it joins the old one.
TickSeries& scratch() {
  thread_local TickSeries series;
  series.clear();
  return series;
}

// Merges the lists again from their trimmed fronts until the new merge applies a spread update
// that a settled step of the old one applied with the same trade current: from there on both
// are the same. The new beginning then takes the place of the old one. A new merge that never
// meets the old one runs to the lists' ends and replaces it: then it returns true.
bool merge_new_beginning(TickSeries& series, const Sources& in, bool show_trades) {
  MergeBook& book = series.book;
  const auto& applied = book.applied;
  const std::uint64_t settled_tick = book.settled.tick;
  const AppliedSpread* met = nullptr;
  const auto meets = [&](const MergeState& s) {
    const auto it = std::lower_bound(
        applied.begin(), applied.end(), s.spread,
        [](const AppliedSpread& a, std::uint64_t spread) { return a.spread < spread; });
    // The old ticks before the meeting must leave room for the new ones' numbers.
    if (it == applied.end() || it->spread != s.spread || it->index >= settled_tick ||
        it->trade != s.trade || it->index < s.tick)
      return false;
    met = &*it;
    return true;
  };
  TickSeries& fresh = scratch();
  fresh.book.show_trades = show_trades;
  MergeState state;
  // A first spread no earlier than the old one skips the trades the old one skipped.
  if (book.head_known && !in.spreads.empty() &&
      in.spreads.front().time.time_since_epoch().count() >= book.head_time)
    state.trade = book.head_trade;
  if (run_merge(in, show_trades, state, true, fresh, meets)) {
    std::swap(series, fresh);
    return true;
  }
  // Met at the old tick `met->index`, which the new merge would number `state.tick`.
  const std::uint64_t joined = met->index;
  const std::uint64_t first = joined - state.tick;
  uncount(book, book.precisions.before(joined));
  for (const LinePrecision& p : fresh.book.precisions.items()) ++book.precision_count[p.precision];
  series.trades.replace_before(joined, fresh.trades.items(), first);
  series.trade_amounts.replace_before(joined, fresh.trade_amounts.items(), first);
  series.bid_line.replace_before(joined, fresh.bid_line.items(), first);
  series.ask_line.replace_before(joined, fresh.ask_line.items(), first);
  series.spread_amount.replace_before(joined, fresh.spread_amount.items(), first);
  series.spread_bps.replace_before(joined, fresh.spread_bps.items(), first);
  book.precisions.replace_before(joined, fresh.book.precisions.items(), first);
  book.applied.replace_before(joined, fresh.book.applied.items(), first);
  book.head_time = fresh.book.head_time;
  book.head_trade = fresh.book.head_trade;
  book.head_known = fresh.book.head_known;
  series.first_tick = first;
  return false;
}

// Copies of the points from a tick on, to tell whether merging them again changed them.
struct Points {
  std::vector<TickPoint> trades, bid, ask, amount, bps;
  std::vector<TickBar> amounts;

  void keep(const TickSeries& series, std::uint64_t from) {
    copy(series.trades, from, trades);
    copy(series.trade_amounts, from, amounts);
    copy(series.bid_line, from, bid);
    copy(series.ask_line, from, ask);
    copy(series.spread_amount, from, amount);
    copy(series.spread_bps, from, bps);
  }
  bool same(const TickSeries& series, std::uint64_t from) const {
    return equal(series.trades, from, trades) && equal(series.trade_amounts, from, amounts) &&
           equal(series.bid_line, from, bid) && equal(series.ask_line, from, ask) &&
           equal(series.spread_amount, from, amount) && equal(series.spread_bps, from, bps);
  }

 private:
  template <class T>
  static void copy(const TickList<T>& list, std::uint64_t from, std::vector<T>& out) {
    const auto points = list.from(from);
    out.assign(points.begin(), points.end());
  }
  template <class T>
  static bool equal(const TickList<T>& list, std::uint64_t from, const std::vector<T>& kept) {
    return std::ranges::equal(list.from(from), kept);
  }
};

Points& redone_points() {
  thread_local Points points;
  return points;
}

}  // namespace

void detail::MergeBook::clear() {
  applied.clear();
  precisions.clear();
  settled = end = MergeState{};
  needs_trades = needs_spreads = false;
  trades_mark = spreads_mark = data::ListMark{};
  trades_end = spreads_end = 0;
  show_trades = false;
  head_time = 0;
  head_trade = 0;
  head_known = false;
  precision_count.fill(0);
}

void TickSeries::clear() {
  for (auto* list : {&trades, &bid_line, &ask_line, &spread_amount, &spread_bps}) list->clear();
  trade_amounts.clear();
  spread_precision = 0;
  first_tick = 0;
  end_tick = 0;
  book.clear();
}

std::uint64_t build_tick_series(std::span<const data::Trade> trades,
                                const std::deque<data::Spread>& spreads, bool show_trades,
                                TickSeries& out) {
  const Sources in{trades, 0, spreads, 0};
  begin_afresh(out, in, show_trades);
  recount_precision(out);
  return out.tick_count();
}

bool catch_up_tick_series(const TradeSource& trades, const SpreadSource& spreads, bool show_trades,
                          TickSeries& series) {
  MergeBook& book = series.book;
  const Sources in{trades.trades, trades.mark.dropped, spreads.spreads, spreads.mark.dropped};
  const bool same_lists = trades.mark.generation != 0 && spreads.mark.generation != 0 &&
                          trades.mark.generation == book.trades_mark.generation &&
                          spreads.mark.generation == book.spreads_mark.generation &&
                          show_trades == book.show_trades;
  const auto remember = [&] {
    book.trades_mark = trades.mark;
    book.spreads_mark = spreads.mark;
    book.trades_end = in.trades_end();
    book.spreads_end = in.spreads_end();
    recount_precision(series);
  };
  if (!same_lists) {
    begin_afresh(series, in, show_trades);
    remember();
    return true;
  }
  const bool trimmed = trades.mark.dropped != book.trades_mark.dropped ||
                       spreads.mark.dropped != book.spreads_mark.dropped;
  const bool more_trades = in.trades_end() != book.trades_end;
  const bool more_spreads = in.spreads_end() != book.spreads_end;
  if (!trimmed && !more_trades && !more_spreads) {
    // Nothing the merge reads moved (a list's revision alone did, say by a change beyond the
    // trades it takes).
    book.trades_mark = trades.mark;
    book.spreads_mark = spreads.mark;
    return false;
  }
  if (trimmed && merge_new_beginning(series, in, show_trades)) {
    remember();
    return true;
  }
  const std::uint64_t first_before = series.first_tick;
  const std::uint64_t end_before = series.end_tick;
  bool redone_differs = false;
  if ((more_trades && book.needs_trades) || (more_spreads && book.needs_spreads)) {
    // A provisional step may go otherwise now: back to the settled point. What it merges again
    // often comes out as before (a quote that changes nothing, a trade inside the spread).
    const std::uint64_t from = book.settled.tick;
    Points& before = redone_points();
    before.keep(series, from);
    truncate(series, from);
    book.needs_trades = book.needs_spreads = false;
    MergeState state = book.settled;
    run_merge(in, show_trades, state, true, series);
    redone_differs = !before.same(series, from);
  } else if (more_trades || more_spreads) {
    MergeState state = book.end;
    run_merge(in, show_trades, state, false, series);
  }
  remember();
  return trimmed || redone_differs || series.first_tick != first_before ||
         series.end_tick != end_before;
}

}  // namespace visualization
