// One synthetic market: a random-walk price, its order book, trades and candles.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sim/depth_sums.hpp"

namespace sim {

struct IntervalInfo {
  std::string_view key;     // REST key ("1m")
  std::string_view period;  // stream period text ("60", "604800_Monday")
  std::int64_t seconds;
};

inline constexpr std::array<IntervalInfo, 13> kIntervals{{
    {"1m", "60", 60},
    {"3m", "180", 180},
    {"5m", "300", 300},
    {"15m", "900", 900},
    {"30m", "1800", 1800},
    {"1h", "3600", 3600},
    {"2h", "7200", 7200},
    {"4h", "14400", 14400},
    {"6h", "21600", 21600},
    {"12h", "43200", 43200},
    {"1d", "86400", 86400},
    {"3d", "259200", 259200},
    {"1w", "604800_Monday", 604800},
}};

// Start of the interval holding `time` (weeks start on Monday; 1970-01-05 was one).
std::int64_t interval_open(std::int64_t time, std::int64_t seconds);

// Liquidity is measured within these distances from the mid price, in basis points; the
// fourth (100) is the one the client reads.
inline constexpr std::array<int, 10> kLiquidityDepthsBp{10,  25,  50,  100, 150,
                                                        200, 300, 500, 750, 1000};

struct MarketInfo {
  std::uint64_t id = 0;
  std::string slug;
  std::string exchange;
  std::string base;
  std::string quote;
  bool active = true;
  int price_decimals = 2;
  int amount_decimals = 4;
};

struct Trade {
  std::int64_t time_ns = 0;
  std::int64_t price = 0;   // price steps
  std::int64_t amount = 0;  // amount steps
  bool buy = false;
};

struct Candle {
  std::int64_t open_time = 0;
  std::int64_t close_time = 0;
  std::int64_t open = 0, high = 0, low = 0, close = 0;
  double volume_base = 0;
  double volume_quote = 0;
};

struct Level {
  std::int64_t price = 0;
  std::int64_t amount = 0;
};

// What one step changed in the book: new absolute amounts and removed prices per side.
struct BookDelta {
  std::vector<Level> bid_set, ask_set;
  std::vector<std::int64_t> bid_remove, ask_remove;
  bool empty() const {
    return bid_set.empty() && ask_set.empty() && bid_remove.empty() && ask_remove.empty();
  }
};

struct Summary {
  std::int64_t last = 0, high = 0, low = 0, open = 0;
  double volume_base = 0, volume_quote = 0;
};

struct LiquidityDepth {
  double base = 0, quote = 0;
};

struct Liquidity {
  std::array<LiquidityDepth, kLiquidityDepthsBp.size()> bid{}, ask{};
};

struct StepResult {
  std::vector<Trade> trades;
  BookDelta delta;
};

class Market {
 public:
  Market(MarketInfo info, double start_price, std::uint64_t seed, std::int64_t now_ns);

  // Moves the market to `now_ns`: walks the price, makes trades and changes the book.
  StepResult step(std::int64_t now_ns);

  const MarketInfo& info() const { return info_; }
  using Bids = std::map<std::int64_t, std::int64_t, std::greater<>>;
  using Asks = std::map<std::int64_t, std::int64_t>;
  const Bids& bids() const { return bids_; }
  const Asks& asks() const { return asks_; }
  std::int64_t seq_num() const { return seq_num_; }
  const std::deque<Trade>& trades() const { return trades_; }
  const std::deque<Candle>& candles(std::size_t interval) const { return candles_[interval]; }
  // Changes whenever a trade or a new interval changes the candles, the trades or the summary
  // (which is worked out from them), so that what is built from them can be kept until then.
  std::uint64_t candles_version() const { return candles_version_; }
  Summary summary() const;
  Liquidity liquidity() const;
  double price_scale() const { return price_scale_; }
  double amount_scale() const { return amount_scale_; }

  static constexpr std::size_t kBookDepth = 300;
  static constexpr std::size_t kTradeHistory = 1000;
  static constexpr std::size_t kCandleHistory = 500;
  static constexpr std::size_t kMinuteHistory = 1500;  // covers the 24-hour summary

 private:
  void build_history(std::int64_t now_s);
  void build_book();
  void record_trade(const Trade& trade);
  void roll_candles(std::int64_t now_s);
  std::int64_t random_amount();
  // Every change of the book goes through these, so the liquidity sums stay in step.
  void set_bid(std::int64_t price, std::int64_t amount);
  void set_ask(std::int64_t price, std::int64_t amount);
  Bids::iterator erase_bid(Bids::iterator level);
  Asks::iterator erase_ask(Asks::iterator level);

  MarketInfo info_;
  std::mt19937_64 rng_;
  double price_scale_;   // steps per unit of price
  double amount_scale_;  // steps per unit of amount
  double mid_;           // in price steps
  double typical_amount_;
  std::int64_t last_ns_;
  std::int64_t seq_num_ = 1;
  std::int64_t half_spread_;
  Bids bids_;
  Asks asks_;
  // Liquidity by distance band; the bands follow the mid price when liquidity is asked for.
  mutable DepthSums<Bids, kLiquidityDepthsBp.size()> bid_sums_;
  mutable DepthSums<Asks, kLiquidityDepthsBp.size()> ask_sums_;
  std::deque<Trade> trades_;
  std::array<std::deque<Candle>, kIntervals.size()> candles_;
  std::uint64_t candles_version_ = 0;
  // The 24-hour summary of the finished minutes, worked out again only when a minute ends.
  mutable Summary finished_minutes_;
  mutable std::int64_t finished_until_ = -1;
};

}  // namespace sim
