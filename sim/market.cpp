/*
 * Simulates one market in whole price and amount steps. The constructor invents candle history
 * that ends at the start price and lays out a book around it; step() then moves the mid price,
 * lets random trades eat the best levels, reshapes the book and returns the trades with a net
 * delta. Book changes pass through the set and erase helpers, which keep the liquidity sums equal
 * to the maps. Time must move forward, since candles are only appended, with the open one last in
 * each list. summary() and liquidity() are worked out from this state on request.
 */
#include "sim/market.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "sim/prices.hpp"

namespace sim {
namespace {

// Relative volatility per square root of a second: about 3 % a day.
constexpr double kVolatility = 1e-4;
// Used both as the mean trade arrival rate in step() and to size the volume of invented candles,
// so the two stay comparable.
constexpr double kTradesPerSecond = 3.0;
constexpr std::int64_t kMonday =
    std::int64_t{4} * 86400;  // 1970-01-05, the first Monday after the epoch

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // C++ division rounds toward zero; this rounds down. For -1 and 60 the quotient 0 becomes -1, so
  // times before an origin still fall in the interval that holds them.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::int64_t interval_open(std::int64_t time, std::int64_t seconds) {
  // Only weeks need a shifted origin, as the epoch was a Thursday. For time 0 the week index is
  // floor(-345600 / 604800) = -1, which gives -259200, the Monday three days earlier.
  const std::int64_t origin = seconds == 604800 ? kMonday : 0;
  return floor_div(time - origin, seconds) * seconds + origin;
}

Market::Market(MarketInfo info, double start_price, std::uint64_t seed, std::int64_t now_ns)
    : info_(std::move(info)),
      rng_(seed),
      price_scale_(static_cast<double>(pow10(info_.price_decimals))),
      amount_scale_(static_cast<double>(pow10(info_.amount_decimals))),
      mid_(start_price * price_scale_),
      last_ns_(now_ns) {
  // Aims at about 400 units of quote currency per order. At a price of 100 with 10,000 amount
  // steps per unit this is 40,000 steps, or 4 units of base.
  typical_amount_ = std::max(1.0, amount_scale_ * 400.0 / start_price);
  // One basis point of the start price on each side, at least one step. It is fixed here and does
  // not follow the price later.
  half_spread_ = std::max<std::int64_t>(1, std::llround(mid_ * 0.0001));
  build_history(floor_div(now_ns, 1'000'000'000));
  build_book();
}

std::int64_t Market::random_amount() {
  // The log-normal has a median of 1, so typical_amount_ is the median size, with a long tail of
  // larger ones. The result is at least 1, so a level set from it is never empty.
  std::lognormal_distribution<double> spread(0.0, 0.8);
  return std::max<std::int64_t>(1, std::llround(typical_amount_ * spread(rng_)));
}

void Market::build_history(std::int64_t now_s) {
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> unit;
  // Each interval gets a random walk of its own, so invented candles of different lengths need not
  // agree with each other. They share only the final price.
  for (std::size_t i = 0; i < kIntervals.size(); ++i) {
    const std::int64_t length = kIntervals[i].seconds;
    const std::size_t count = i == 0 ? kMinuteHistory : kCandleHistory;
    // The spread of a random walk grows with the square root of time: a four-hour candle moves
    // twice as far as a one-hour candle.
    const double step = kVolatility * std::sqrt(static_cast<double>(length));
    const std::int64_t current_open = interval_open(now_s, length);
    auto& list = candles_[i];
    // Walk backwards from the present price, so every interval ends where the market is now.
    double close = mid_;
    for (std::size_t k = 1; k <= count; ++k) {
      const double open = close * std::exp(-step * normal(rng_));
      Candle candle;
      candle.open_time = current_open - static_cast<std::int64_t>(k) * length;
      candle.close_time = candle.open_time + length;
      candle.open = std::max<std::int64_t>(1, std::llround(open));
      candle.close = std::max<std::int64_t>(1, std::llround(close));
      // The wick is drawn as a fraction of the price and added outside the body, so high and low
      // always enclose open and close.
      const double wick = step * 0.5 * std::abs(normal(rng_));
      candle.high =
          std::max(candle.open, candle.close) + std::llround(std::max(open, close) * wick);
      candle.low = std::max<std::int64_t>(
          1, std::min(candle.open, candle.close) - std::llround(std::min(open, close) * wick));
      // Typical size times trades per second times length, varied by a factor from 0.5 to 1.5.
      const double volume = typical_amount_ / amount_scale_ * kTradesPerSecond *
                            static_cast<double>(length) * (0.5 + unit(rng_));
      candle.volume_base = volume;
      candle.volume_quote = volume * (open + close) * 0.5 / price_scale_;
      list.push_front(candle);
      // The older candle must close where this one opened, which makes the series continuous.
      close = open;
    }
    const auto now_price = std::llround(mid_);
    // The interval still running starts flat at the present price with no volume. Its presence
    // guarantees that list.back() is valid in record_trade and roll_candles.
    list.push_back(Candle{current_open, current_open + length, now_price, now_price, now_price,
                          now_price, 0, 0});
  }
}

void Market::build_book() {
  // Levels lie one to three gaps apart. At a mid of 1,000,000 steps the gap is 50, so neighbours
  // are 50 to 150 steps apart.
  const std::int64_t gap = std::max<std::int64_t>(1, std::llround(mid_ * 5e-5));
  std::uniform_int_distribution<std::int64_t> spacing(1, 3);
  std::int64_t bid = std::llround(mid_) - half_spread_;
  std::int64_t ask = std::llround(mid_) + half_spread_;
  for (std::size_t i = 0; i < kBookDepth; ++i) {
    // On a low price the bids can run out of positive prices before kBookDepth is reached; asks
    // have no such limit.
    if (bid > 0) set_bid(bid, random_amount());
    set_ask(ask, random_amount());
    bid -= gap * spacing(rng_);
    ask += gap * spacing(rng_);
  }
}

void Market::record_trade(const Trade& trade) {
  ++candles_version_;
  trades_.push_back(trade);
  if (trades_.size() > kTradeHistory) trades_.pop_front();
  // Rolling first ensures that the last candle of each list covers the trade's second, so a trade
  // just after a minute boundary does not change the finished minute.
  roll_candles(floor_div(trade.time_ns, 1'000'000'000));
  const double base = static_cast<double>(trade.amount) / amount_scale_;
  const double quote = base * static_cast<double>(trade.price) / price_scale_;
  for (auto& list : candles_) {
    Candle& candle = list.back();
    candle.high = std::max(candle.high, trade.price);
    candle.low = std::min(candle.low, trade.price);
    candle.close = trade.price;
    candle.volume_base += base;
    candle.volume_quote += quote;
  }
}

void Market::roll_candles(std::int64_t now_s) {
  for (std::size_t i = 0; i < kIntervals.size(); ++i) {
    auto& list = candles_[i];
    const std::int64_t length = kIntervals[i].seconds;
    // close_time is exclusive: a candle from 60 to 120 is still current at 119 and finished at
    // 120.
    if (now_s < list.back().close_time) continue;
    const std::int64_t close = list.back().close;
    // After a long pause start at the present interval instead of filling every gap.
    std::int64_t open_time = list.back().close_time;
    // With one-minute candles the jump happens from 6,060 seconds past the last close, as 6060 /
    // 60 = 101. The list then has a hole, so neighbouring entries need not touch.
    if ((now_s - open_time) / length > 100) open_time = interval_open(now_s, length);
    ++candles_version_;
    // The comparison includes equality so that an interval opening exactly at now_s is added.
    // Afterwards the last candle always covers now_s. New candles start flat at the previous
    // close.
    while (open_time <= now_s) {
      list.push_back(Candle{open_time, open_time + length, close, close, close, close, 0, 0});
      open_time += length;
    }
    // The extra one is the running candle, matching the count build_history creates.
    const std::size_t keep = i == 0 ? kMinuteHistory + 1 : kCandleHistory + 1;
    while (list.size() > keep) list.pop_front();
  }
}

StepResult Market::step(std::int64_t now_ns) {
  StepResult result;
  // A repeated or backward time changes nothing and returns an empty result, which also keeps dt
  // positive.
  if (now_ns <= last_ns_) return result;
  const double dt = static_cast<double>(now_ns - last_ns_) / 1e9;
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> unit;
  const double gap_d = std::max(1.0, mid_ * 5e-5);
  const auto gap = static_cast<std::int64_t>(gap_d);

  // Scaling by the square root of dt makes the volatility independent of how often step() is
  // called. The lower bound keeps the price at 20 steps or more, however long it falls.
  mid_ = std::max(mid_ * std::exp(kVolatility * std::sqrt(dt) * normal(rng_)), 20.0 * gap_d);
  const std::int64_t mid = std::llround(mid_);
  const std::int64_t bid_target = mid - half_spread_;
  const std::int64_t ask_target = mid + half_spread_;
  BookDelta& delta = result.delta;

  // Trades take liquidity at the best level on their side.
  std::poisson_distribution<int> arrivals(kTradesPerSecond * dt);
  // The mean is 3 * dt, so a step of 0.1 s brings 0.3 trades on average and often none.
  const int count = arrivals(rng_);
  std::vector<std::int64_t> times;
  times.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k)
    times.push_back(last_ns_ +
                    static_cast<std::int64_t>(unit(rng_) * static_cast<double>(now_ns - last_ns_)));
  // record_trade only rolls candles forward, so the trades must reach it in time order.
  std::sort(times.begin(), times.end());
  for (std::int64_t time : times) {
    const bool buy = unit(rng_) < (mid_ > static_cast<double>(mid) ? 0.55 : 0.45);
    Trade trade{time, 0, std::max<std::int64_t>(1, random_amount() / 2), buy};
    if (buy && !asks_.empty()) {
      auto best = asks_.begin();
      trade.price = best->first;
      const std::int64_t left = best->second - trade.amount;
      if (left <= 0) {
        // left is zero or negative here, so this cuts the trade to what the level held: 50 against
        // a level of 30 gives left = -20 and a trade of 30. The rest is dropped and does not go on
        // to the next level.
        trade.amount += left;
        delta.ask_remove.push_back(best->first);
        erase_ask(best);
      } else {
        set_ask(trade.price, left);
        delta.ask_set.push_back({trade.price, left});
      }
    } else if (!buy && !bids_.empty()) {
      auto best = bids_.begin();
      trade.price = best->first;
      const std::int64_t left = best->second - trade.amount;
      if (left <= 0) {
        trade.amount += left;
        delta.bid_remove.push_back(best->first);
        erase_bid(best);
      } else {
        set_bid(trade.price, left);
        delta.bid_set.push_back({trade.price, left});
      }
    } else {
      continue;
    }
    if (trade.amount <= 0) continue;
    record_trade(trade);
    result.trades.push_back(trade);
  }
  last_ns_ = now_ns;
  // Opens new candles even when no trade arrived in the step.
  roll_candles(floor_div(now_ns, 1'000'000'000));

  // Keep the book around the new mid price: drop crossed levels, fill the gap to the top.
  while (!bids_.empty() && bids_.begin()->first > bid_target) {
    delta.bid_remove.push_back(bids_.begin()->first);
    erase_bid(bids_.begin());
  }
  while (!asks_.empty() && asks_.begin()->first < ask_target) {
    delta.ask_remove.push_back(asks_.begin()->first);
    erase_ask(asks_.begin());
  }
  for (std::int64_t price = bid_target;
       price > 0 && (bids_.empty() || price > bids_.begin()->first); price -= gap) {
    set_bid(price, random_amount());
    delta.bid_set.push_back({price, bids_[price]});
  }
  for (std::int64_t price = ask_target; asks_.empty() || price < asks_.begin()->first;
       price += gap) {
    set_ask(price, random_amount());
    delta.ask_set.push_back({price, asks_[price]});
  }

  // Orders come and go near the top of the book.
  std::uniform_int_distribution<int> changes(1, 4);
  std::uniform_int_distribution<int> near(0, 19);
  for (int k = changes(rng_); k > 0; --k) {
    auto bid =
        std::next(bids_.begin(), std::min<std::ptrdiff_t>(near(rng_), std::ssize(bids_) - 1));
    // The key already exists, so the amount changes in place; the iterator stays valid and
    // bid->second is the new amount on the next line.
    set_bid(bid->first, random_amount());
    delta.bid_set.push_back({bid->first, bid->second});
    auto ask =
        std::next(asks_.begin(), std::min<std::ptrdiff_t>(near(rng_), std::ssize(asks_) - 1));
    set_ask(ask->first, random_amount());
    delta.ask_set.push_back({ask->first, ask->second});
  }

  // Bounded depth: trim the far end, extend it when levels were taken.
  while (bids_.size() > kBookDepth) {
    auto last = std::prev(bids_.end());
    delta.bid_remove.push_back(last->first);
    erase_bid(last);
  }
  while (asks_.size() > kBookDepth) {
    auto last = std::prev(asks_.end());
    delta.ask_remove.push_back(last->first);
    erase_ask(last);
  }
  // Stops while the next price would still be positive, so the bid side may stay shorter than
  // kBookDepth when prices are low.
  while (bids_.size() < kBookDepth && std::prev(bids_.end())->first > gap) {
    const std::int64_t price = std::prev(bids_.end())->first - gap;
    set_bid(price, random_amount());
    delta.bid_set.push_back({price, bids_[price]});
  }
  while (asks_.size() < kBookDepth) {
    const std::int64_t price = std::prev(asks_.end())->first + gap;
    set_ask(price, random_amount());
    delta.ask_set.push_back({price, asks_[price]});
  }

  // A delta carries each price once: the last change of a price wins, a removal drops its sets.
  auto settle = [](std::vector<Level>& sets, std::vector<std::int64_t>& removes, const auto& side) {
    // Stable sort keeps the changes of one price in order; the last one is kept.
    std::stable_sort(sets.begin(), sets.end(),
                     [](const Level& a, const Level& b) { return a.price < b.price; });
    std::vector<Level> kept;
    kept.reserve(sets.size());
    for (std::size_t i = 0; i < sets.size(); ++i) {
      if (i + 1 < sets.size() && sets[i + 1].price == sets[i].price) continue;
      // The amount is taken from the book as it now stands. A price that was set and later erased
      // is not found, and only its removal remains.
      auto it = side.find(sets[i].price);
      if (it != side.end()) kept.push_back({it->first, it->second});
    }
    sets = std::move(kept);
    std::sort(removes.begin(), removes.end());
    removes.erase(std::unique(removes.begin(), removes.end()), removes.end());
    // A price removed and then set again in the same step is back in the book, so it must go out
    // as a set alone.
    std::erase_if(removes, [&](std::int64_t price) { return side.contains(price); });
  };
  settle(delta.bid_set, delta.bid_remove, bids_);
  settle(delta.ask_set, delta.ask_remove, asks_);
  // At most one number per step, however many levels changed.
  if (!delta.empty()) ++seq_num_;
  return result;
}

Summary Market::summary() const {
  const auto& minutes = candles_[0];
  // The window is 1,440 minutes including the running one, so up to 1,439 finished minutes are
  // summed.
  const std::size_t window = std::min<std::size_t>(minutes.size(), 1440);
  auto first = minutes.end() - static_cast<std::ptrdiff_t>(window);
  auto current = minutes.end() - 1;
  // The cache is keyed by the running minute's open time; the initial -1 forces the first
  // calculation. This const method writes members, so calls from several threads at once would
  // need a lock.
  if (finished_until_ != current->open_time) {
    Summary finished{0, first->high, first->low, first->open, 0, 0};
    for (auto it = first; it != current; ++it) {
      finished.high = std::max(finished.high, it->high);
      finished.low = std::min(finished.low, it->low);
      finished.volume_base += it->volume_base;
      finished.volume_quote += it->volume_quote;
    }
    finished_minutes_ = finished;
    finished_until_ = current->open_time;
  }
  // Works on a copy, so the running minute is merged afresh at each call and not counted twice in
  // the cache.
  Summary summary = finished_minutes_;
  summary.high = std::max(summary.high, current->high);
  summary.low = std::min(summary.low, current->low);
  summary.volume_base += current->volume_base;
  summary.volume_quote += current->volume_quote;
  // Before the first trade the candle's close, which starts at the present price, stands in.
  summary.last = trades_.empty() ? current->close : trades_.back().price;
  return summary;
}

void Market::set_bid(std::int64_t price, std::int64_t amount) {
  // A new price is created with amount 0, so the difference below is the full amount; changing 50
  // to 30 adds -20. The sum must be updated before the old amount is overwritten.
  std::int64_t& level = bids_[price];
  bid_sums_.add(price, amount - level);
  level = amount;
}

void Market::set_ask(std::int64_t price, std::int64_t amount) {
  std::int64_t& level = asks_[price];
  ask_sums_.add(price, amount - level);
  level = amount;
}

Market::Bids::iterator Market::erase_bid(Bids::iterator level) {
  // Must precede the erase, which invalidates the iterator being read.
  bid_sums_.add(level->first, -level->second);
  return bids_.erase(level);
}

Market::Asks::iterator Market::erase_ask(Asks::iterator level) {
  ask_sums_.add(level->first, -level->second);
  return asks_.erase(level);
}

Liquidity Market::liquidity() const {
  Liquidity liquidity;
  // With one side empty there is no mid price, and all depths stay zero.
  if (bids_.empty() || asks_.empty()) return liquidity;
  // The mid can fall on half a step, which is why the edges are rounded. Best prices 9,999 and
  // 10,002 give 10,000.5; at 100 basis points the distance is 100.005, so bids count from 9,901
  // and asks up to 10,100.
  const double mid = static_cast<double>(bids_.begin()->first + asks_.begin()->first) / 2.0;
  // A bid counts within a depth when its price is at least mid - distance, an ask when at most
  // mid + distance; for whole price steps those are the rounded-inward edges.
  decltype(bid_sums_)::Edges bid_edges;
  decltype(ask_sums_)::Edges ask_edges;
  for (std::size_t d = 0; d < kLiquidityDepthsBp.size(); ++d) {
    const double distance = mid * kLiquidityDepthsBp[d] / 10'000.0;
    bid_edges[d] = bid_sums_.key(static_cast<std::int64_t>(std::ceil(mid - distance)));
    ask_edges[d] = ask_sums_.key(static_cast<std::int64_t>(std::floor(mid + distance)));
  }
  // Notional is counted in amount steps times price steps, so both scales are divided out.
  const double notional_scale = amount_scale_ * price_scale_;
  auto fill = [&](auto& depths, const auto& totals) {
    for (std::size_t d = 0; d < kLiquidityDepthsBp.size(); ++d) {
      depths[d].base = static_cast<double>(totals[d].amount) / amount_scale_;
      depths[d].quote = static_cast<double>(totals[d].notional) / notional_scale;
    }
  };
  fill(liquidity.bid, bid_sums_.totals(bid_edges, bids_));
  fill(liquidity.ask, ask_sums_.totals(ask_edges, asks_));
  return liquidity;
}

}  // namespace sim
