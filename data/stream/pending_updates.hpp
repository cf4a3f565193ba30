#pragma once
// The updates of one connection waiting for the next batch, with the batch clock. Ticks keep an
// absolute schedule (each one period after the previous scheduled tick), so ticks missed while
// nobody looked are delivered late, one per look, never skipped. A new rate takes effect at the
// next tick and restarts the schedule from that moment.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/market_update.hpp"

namespace stream {

class UpdatePool;

using SteadyClock = std::chrono::steady_clock;

// Rates outside what the dashboard offers (a saved file may hold 0) are brought into 1 to 30:
// 0 would divide by zero and a rate above 1000 would have no period at all.
std::uint16_t clamp_rate(std::uint16_t rate);

// 1000 / rate whole milliseconds, the remainder dropped: 3 gives 333 ms.
std::chrono::milliseconds flush_period(std::uint16_t rate);

class PendingUpdates {
 public:
  // An empty buffer whose first tick comes one period after `now`. After a tick the next buffer
  // comes from `pool` when one is given.
  PendingUpdates(std::uint16_t rate, SteadyClock::time_point now, UpdatePool* pool = nullptr);

  void push(data::MarketUpdate&& update) { buffer_.push_back(std::move(update)); }
  // Replaces any earlier requested rate; the clock is left alone until its next tick.
  void set_rate(std::uint16_t rate) { pending_rate_ = clamp_rate(rate); }
  // The rate the next connection should run at.
  std::uint16_t carried_rate() const { return pending_rate_.value_or(rate_); }
  std::uint16_t rate() const { return rate_; }

  SteadyClock::time_point next_tick() const { return next_tick_; }
  // The tick due at `now`, if any: every buffered update (possibly none), moved out, with a
  // requested rate applied. nullopt when the next tick lies in the future.
  std::optional<std::vector<data::MarketUpdate>> take_tick(SteadyClock::time_point now);

  // Everything buffered, without a tick (the connection ended).
  std::vector<data::MarketUpdate> take_all() { return std::move(buffer_); }
  std::size_t size() const { return buffer_.size(); }

 private:
  std::vector<data::MarketUpdate> buffer_;
  std::chrono::milliseconds period_;
  SteadyClock::time_point next_tick_;
  std::uint16_t rate_;
  std::optional<std::uint16_t> pending_rate_;
  UpdatePool* pool_;
};

}  // namespace stream
