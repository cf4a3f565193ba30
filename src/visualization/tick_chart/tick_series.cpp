#include "src/visualization/tick_chart/tick_series.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "src/visualization/numbers.hpp"

namespace visualization {

namespace {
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
const data::Float& lower(const data::Float& a, const data::Float& b) {
  return std::isnan(a.value) || b.value < a.value ? b : a;
}
const data::Float& higher(const data::Float& a, const data::Float& b) {
  return std::isnan(a.value) || b.value > a.value ? b : a;
}

struct Merge {
  std::span<const data::Trade> trades;
  const std::deque<data::Spread>& spreads;
  bool show_trades;
  TickSeries& out;
  std::uint64_t i = 0;
  std::size_t t = 0;  // current trade; trades.size() when none
  std::size_t s = 0;  // next spread; spreads.size() when none
  std::optional<std::size_t> in_force;

  bool has_trade() const { return t < trades.size(); }
  bool has_spread() const { return s < spreads.size(); }

  void append_lines(data::Timestamp time, const data::Float& bid, const data::Float& ask) {
    out.bid_line.push_back({i, time, bid.value});
    out.ask_line.push_back({i, time, ask.value});
    out.spread_amount.push_back({i, time, spread_amount(bid, ask)});
    out.spread_precision = std::max({out.spread_precision, bid.precision, ask.precision});
    out.spread_bps.push_back({i, time, basis_points(bid.value, ask.value)});
  }

  void apply_spread() {
    const data::Spread& spread = spreads[s];
    append_lines(spread.time, spread.bid.price, spread.ask.price);
    ++i;
    in_force = s;
    // Updates that leave both best prices as they are take no position (NaN never equals).
    do {
      ++s;
    } while (has_spread() && spreads[s].bid.price.value == spread.bid.price.value &&
             spreads[s].ask.price.value == spread.ask.price.value);
  }

  std::size_t next_trade() const {
    std::size_t next = t + 1;
    while (next < trades.size() && trades[next].price.value == trades[t].price.value &&
           !(has_spread() && trades[next].time >= spreads[s].time))
      ++next;
    return next;
  }

  void apply_trade() {
    std::size_t after = next_trade();
    const data::Trade& trade = trades[t];
    bool shown = false;
    if (show_trades) {
      out.trades.push_back({i, trade.time, trade.price.value});
      out.trade_amounts.push_back({i, trade.time, trade.amount.value, true});
      shown = true;
    }
    if (in_force) {
      const data::Spread& c = spreads[*in_force];
      double price = trade.price.value;
      if (show_trades || price < c.bid.price.value || price > c.ask.price.value) {
        append_lines(c.time, lower(c.bid.price, trade.price), higher(c.ask.price, trade.price));
        shown = true;
      }
    }
    if (shown) ++i;
    t = after;
  }

  void run() {
    if (spreads.empty()) {
      t = 0;
    } else {
      // Trades before the first top of book are never shown.
      while (t < trades.size() && trades[t].time < spreads[0].time) ++t;
    }
    while (true) {
      if (!has_trade()) {
        while (has_spread()) apply_spread();
        return;
      }
      if (has_spread() && spreads[s].time <= trades[t].time)
        apply_spread();
      else
        apply_trade();
    }
  }
};
}  // namespace

void TickSeries::clear() {
  trades.clear();
  trade_amounts.clear();
  bid_line.clear();
  ask_line.clear();
  spread_amount.clear();
  spread_bps.clear();
  spread_precision = 0;
}

std::uint64_t build_tick_series(std::span<const data::Trade> trades,
                                const std::deque<data::Spread>& spreads, bool show_trades,
                                TickSeries& out) {
  out.clear();
  // Every spread and every trade takes at most one tick.
  const std::size_t most = trades.size() + spreads.size();
  for (auto* line : {&out.bid_line, &out.ask_line, &out.spread_amount, &out.spread_bps})
    line->reserve(most);
  if (show_trades) {
    out.trades.reserve(trades.size());
    out.trade_amounts.reserve(trades.size());
  }
  Merge merge{trades, spreads, show_trades, out, 0, 0, 0, std::nullopt};
  merge.run();
  return merge.i;
}

}  // namespace visualization
