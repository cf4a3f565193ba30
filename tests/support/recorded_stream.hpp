#pragma once
// Market updates as the dashboard receives them from the local service at the top update rate:
// the service's own markets stepped a batch interval at a time, each step's stream frames
// (book deltas, trades, spread, summary, candles, liquidity, and a full book now and then) read
// by the client's decoder, as the stream client does before it hands over a batch.
#include <cstdint>
#include <span>
#include <vector>

#include "data/market.hpp"
#include "data/market_update.hpp"
#include "sim/universe.hpp"

namespace fixture {

class RecordedStream {
 public:
  // The service's universe (seeded, so every run sees the same markets), watching `markets`.
  RecordedStream(std::span<const data::MarketId> markets, int batches_per_second);

  // The catalogue entries of every market of the universe, as the load task reads them.
  data::Catalogue catalogue() const;
  // What the stream client's snapshot requests bring for each watched market: the book, the
  // recent trades, the candles of every interval, the summary, the spread and the liquidity.
  std::vector<data::MarketUpdate> snapshots() const;
  // The updates of the next batch interval, in arrival order.
  std::vector<data::MarketUpdate> next_batch();

 private:
  sim::Universe universe_;
  std::vector<sim::Market*> watched_;
  std::int64_t now_ns_;
  std::int64_t step_ns_;
  std::int64_t batches_ = 0;
};

}  // namespace fixture
