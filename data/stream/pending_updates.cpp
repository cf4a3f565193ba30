/*
 * Sets the pace at which buffered updates leave as batches. A due tick hands over the whole
 * buffer, puts a fresh one in its place and moves the clock on.
 */
#include "data/stream/pending_updates.hpp"

#include <algorithm>

#include "data/stream/update_pool.hpp"

namespace stream {

std::uint16_t clamp_rate(std::uint16_t rate) { return std::clamp<std::uint16_t>(rate, 1, 30); }

std::chrono::milliseconds flush_period(std::uint16_t rate) {
  return std::chrono::milliseconds(1000 / clamp_rate(rate));
}

PendingUpdates::PendingUpdates(std::uint16_t rate, SteadyClock::time_point now, UpdatePool* pool)
    : period_(flush_period(rate)),
      next_tick_(now + period_),
      rate_(clamp_rate(rate)),
      pool_(pool) {}

std::optional<std::vector<data::MarketUpdate>> PendingUpdates::take_tick(
    SteadyClock::time_point now) {
  if (now < next_tick_) return std::nullopt;
  std::vector<data::MarketUpdate> batch = std::move(buffer_);
  // The next batch is likely as large: room for it at once instead of a growing series.
  buffer_ = pool_ ? pool_->batch() : std::vector<data::MarketUpdate>{};
  buffer_.reserve(batch.size());
  // Counted from the scheduled tick, not from `now`: with a 100 ms period, a tick due at 1000 and
  // taken at 1250 makes 1100 next, already due.
  next_tick_ += period_;
  if (pending_rate_) {
    rate_ = *pending_rate_;
    pending_rate_.reset();
    period_ = flush_period(rate_);
    next_tick_ = now + period_;
  }
  return batch;
}

}  // namespace stream
