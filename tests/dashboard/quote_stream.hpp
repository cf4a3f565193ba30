#pragma once
// A market watched on the loaded screen through its stream: top-of-book quotes and trades in
// batches as the stream client yields them, a second apart, the price a tenth higher every second
// from the 30th on. For the tests of what the tick chart shows after its stream stopped a while.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/dashboard/screen_fixture.hpp"
#include "tests/visualization/market_fixture.hpp"

namespace dashboard::testing {

// The market of the tick chart on the fixture's selected board.
inline constexpr data::MarketId kWatched{7};

inline M stream_batch(std::vector<data::MarketUpdate> updates) {
  return M{M::Stream{stream::StreamEvent{stream::StreamEvent::Updates{std::move(updates), {}}}}};
}

// The price at a second of the run: 100 up to the 30th, then a tenth higher every second.
inline double price_at(double seconds) {
  return 100 + 0.1 * std::floor(std::max(seconds - 30, 0.0));
}

// The best bid at the price and the ask a tenth above it, in tenths as the service writes them.
inline data::MarketUpdate quote_at(double seconds) {
  const double bid = price_at(seconds);
  return {kWatched, data::MarketUpdate::Spread{data::Spread{kWatched, fixture::level(bid, 1, 1, 0),
                                                            fixture::level(bid + 0.1, 1, 1, 0),
                                                            fixture::at_seconds(seconds)}}};
}

// A trade at the bid half a second into every second from `from` up to `to`.
inline std::vector<data::Trade> trades_between(double from, double to) {
  std::vector<data::Trade> out;
  for (double t = from; t < to; t += 1)
    out.push_back(fixture::trade(price_at(t), 1, 1, 0, t + 0.5));
  return out;
}

// The stream while the market is watched: a quote and a trade every second.
inline void watch(Fixture& f, double from, double to) {
  for (double t = from; t < to; t += 1) {
    std::vector<data::MarketUpdate> updates;
    updates.push_back(quote_at(t));
    updates.push_back({kWatched, data::MarketUpdate::NewTrades{trades_between(t, t + 1)}});
    f.send(stream_batch(std::move(updates)));
  }
}

// What the stream client sends once the market is wanted again: the trades of the last 90 s and
// the top of book, as snapshots.
inline void snapshots_at(Fixture& f, double seconds) {
  std::vector<data::MarketUpdate> updates;
  updates.push_back({kWatched, data::MarketUpdate::Trades{trades_between(0, seconds)}});
  updates.push_back(quote_at(seconds));
  f.send(stream_batch(std::move(updates)));
}

inline void select_board(Fixture& f, const char* name) {
  f.send(M{M::Board{BoardMessage{BoardMessage::Select{BoardChoice{name, Uuid{}}}}}});
  ASSERT_EQ(f.screen.loaded->board.name, name);
}

// Watched for 30 s, another board shown for 60 s (with a quote batched before the service heard
// of the change), the tick chart's board again, and watched for 5 s.
inline void away_for_a_minute(Fixture& f) {
  watch(f, 0, 30);
  select_board(f, "Before");
  f.send(stream_batch({quote_at(30.2)}));
  select_board(f, "Main");
  snapshots_at(f, 90);
  watch(f, 91, 96);
}

}  // namespace dashboard::testing
