/*
 * Runs one REST request per market and endpoint, tags the result with a type for that endpoint,
 * and turns it into a store update or a coarse outcome. A request's error travels inside the
 * result as a value until an outcome is asked for. Converting to an update moves the result out,
 * so the outcome of a Fetched has to be read before that.
 */
#include "data/snapshot.hpp"

#include "data/candle_fetch.hpp"
#include "data/order_book_fetch.hpp"
#include "data/summary_fetch.hpp"
#include "data/trade_fetch.hpp"

namespace data {

MarketUpdate Fetched::into_update() && {
  // One overload per alternative of the variant: std::visit does not compile if an alternative has
  // none, so a new endpoint kind needs a line here.
  struct Convert {
    MarketUpdate::Kind operator()(OrderBook& f) {
      return MarketUpdate::OrderBook{std::move(f.result)};
    }
    MarketUpdate::Kind operator()(Trades& f) { return MarketUpdate::Trades{std::move(f.result)}; }
    MarketUpdate::Kind operator()(Candles& f) { return MarketUpdate::Candles{std::move(f.result)}; }
    MarketUpdate::Kind operator()(Summary& f) { return MarketUpdate::Summary{std::move(f.result)}; }
    MarketUpdate::Kind operator()(Liquidity& f) {
      return MarketUpdate::Liquidity{std::move(f.result)};
    }
    MarketUpdate::Kind operator()(Spread& f) { return MarketUpdate::Spread{std::move(f.result)}; }
  };
  // Inside this method the variant is still an lvalue, hence the non-const references in Convert;
  // each overload moves the result out of it.
  return MarketUpdate{market, std::visit(Convert{}, value)};
}

namespace {

SnapshotOutcome failure(const FetchError& error) {
  return refuses_session(error.request_error()) ? SnapshotOutcome::SessionRefused
                                                : SnapshotOutcome::Failed;
}

SnapshotOutcome failure(const OrderBookError& error) {
  // Only a failed request can mean a refused session. For any other alternative get_if gives null
  // and the outcome is Failed.
  const auto* failed = std::get_if<OrderBookError::RequestFailed>(&error.value);
  return failed && refuses_session(failed->error) ? SnapshotOutcome::SessionRefused
                                                  : SnapshotOutcome::Failed;
}

template <class Kind>
SnapshotOutcome outcome_of(const Kind& kind) {
  // Chosen at compile time, because the first branch would not compile for a kind without a result
  // member. Such a kind carries no error and counts as Loaded.
  if constexpr (requires { kind.result; })
    return kind.result ? SnapshotOutcome::Loaded : failure(kind.result.error());
  else
    return SnapshotOutcome::Loaded;
}

// Runs one endpoint request and wraps its result as the Fetched kind of that endpoint.
template <class Kind, auto fetch>
boost::asio::awaitable<Fetched> fetched(environment::Addresses addresses, ClientIdentity identity,
                                        MarketId market) {
  // Made first and then awaited, never awaited as a temporary.
  auto request = fetch(std::move(addresses), market, std::move(identity));
  auto result = co_await std::move(request);
  // The result is wrapped whether it holds a value or an error, so a failed request still names
  // its market.
  co_return Fetched{market, Kind{std::move(result)}};
}

// The candle endpoint takes the identity before the market.
boost::asio::awaitable<std::expected<CandleSet, FetchError>> fetch_candles(
    environment::Addresses addresses, MarketId market, ClientIdentity identity) {
  return candle::fetch(std::move(addresses), std::move(identity), market);
}

}  // namespace

SnapshotOutcome snapshot_outcome(const MarketUpdate& update) {
  return std::visit([](const auto& kind) { return outcome_of(kind); }, update.kind);
}

SnapshotOutcome snapshot_outcome(const Fetched& fetched) {
  return std::visit([](const auto& kind) { return outcome_of(kind); }, fetched.value);
}

// The extern declarations in the header give these const pointers external linkage. Each is
// initialised with a function's address, a constant, so they are set before any dynamic
// initialisation runs.
const SnapshotFetch fetched_order_book = fetched<Fetched::OrderBook, order_book::fetch>;
const SnapshotFetch fetched_trades = fetched<Fetched::Trades, trade::fetch>;
const SnapshotFetch fetched_candles = fetched<Fetched::Candles, fetch_candles>;
const SnapshotFetch fetched_summary = fetched<Fetched::Summary, summary::fetch>;
const SnapshotFetch fetched_liquidity = fetched<Fetched::Liquidity, liquidity::fetch>;
// The one kind whose error is an OrderBookError, so its outcome goes through the second failure
// overload.
const SnapshotFetch fetched_spread = fetched<Fetched::Spread, order_book::fetch_spread>;

}  // namespace data
