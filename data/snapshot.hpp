#pragma once
// The per-market REST snapshots the stream client loads before applying stream updates: one task
// per (topic, market), each completing once with a Fetched value that becomes one MarketUpdate.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <variant>
#include <vector>

#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/market_update.hpp"

namespace data {

struct Fetched {
  struct OrderBook {
    std::expected<data::OrderBook, FetchError> result;
  };
  struct Trades {
    std::expected<std::vector<Trade>, FetchError> result;
  };
  struct Candles {
    std::expected<CandleSet, FetchError> result;
  };
  struct Summary {
    std::expected<ResponseResult, FetchError> result;
  };
  struct Liquidity {
    std::expected<data::Liquidity, FetchError> result;
  };
  struct Spread {
    std::expected<data::Spread, OrderBookError> result;
  };

  MarketId market;
  std::variant<OrderBook, Trades, Candles, Summary, Liquidity, Spread> value;

  // The store update carrying the same market and result, moved unchanged.
  MarketUpdate into_update() &&;
};

// How a change reached the store, for those who act on a failed snapshot: the snapshot fetches
// fetch it again, and the dashboard signs out when the service no longer knows the session.
enum class SnapshotOutcome : std::uint8_t { Loaded, Failed, SessionRefused };

// A stream change, or a REST result that succeeded, is Loaded.
SnapshotOutcome snapshot_outcome(const MarketUpdate& update);
SnapshotOutcome snapshot_outcome(const Fetched& fetched);

// A per-market snapshot task: runs its endpoint request at the given service addresses and
// completes with the result. Cancelling the awaiting operation abandons the request and produces
// nothing.
using SnapshotFetch = boost::asio::awaitable<Fetched> (*)(environment::Addresses, ClientIdentity,
                                                          MarketId);

// One task per endpoint.
extern const SnapshotFetch fetched_order_book;
extern const SnapshotFetch fetched_trades;
extern const SnapshotFetch fetched_candles;
extern const SnapshotFetch fetched_summary;
extern const SnapshotFetch fetched_liquidity;
extern const SnapshotFetch fetched_spread;

}  // namespace data
