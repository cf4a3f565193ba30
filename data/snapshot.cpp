#include "data/snapshot.hpp"

#include "data/candle_fetch.hpp"
#include "data/order_book_fetch.hpp"
#include "data/summary_fetch.hpp"
#include "data/trade_fetch.hpp"

namespace data {

MarketUpdate Fetched::into_update() && {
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
  return MarketUpdate{market, std::visit(Convert{}, value)};
}

namespace {

// Awaits one endpoint request, made beforehand, and wraps its result as the Fetched kind of that
// endpoint.
template <class Kind, class Request>
boost::asio::awaitable<Fetched> fetched(Request request, MarketId market) {
  auto result = co_await std::move(request);
  co_return Fetched{market, Kind{std::move(result)}};
}

}  // namespace

boost::asio::awaitable<Fetched> fetched_order_book(environment::Addresses addresses,
                                                   ClientIdentity identity, MarketId market) {
  return fetched<Fetched::OrderBook>(
      order_book::fetch(std::move(addresses), market, std::move(identity)), market);
}

boost::asio::awaitable<Fetched> fetched_trades(environment::Addresses addresses,
                                               ClientIdentity identity, MarketId market) {
  return fetched<Fetched::Trades>(trade::fetch(std::move(addresses), market, std::move(identity)),
                                  market);
}

boost::asio::awaitable<Fetched> fetched_candles(environment::Addresses addresses,
                                                ClientIdentity identity, MarketId market) {
  return fetched<Fetched::Candles>(candle::fetch(std::move(addresses), std::move(identity), market),
                                   market);
}

boost::asio::awaitable<Fetched> fetched_summary(environment::Addresses addresses,
                                                ClientIdentity identity, MarketId market) {
  return fetched<Fetched::Summary>(
      summary::fetch(std::move(addresses), market, std::move(identity)), market);
}

boost::asio::awaitable<Fetched> fetched_liquidity(environment::Addresses addresses,
                                                  ClientIdentity identity, MarketId market) {
  return fetched<Fetched::Liquidity>(
      liquidity::fetch(std::move(addresses), market, std::move(identity)), market);
}

boost::asio::awaitable<Fetched> fetched_spread(environment::Addresses addresses,
                                               ClientIdentity identity, MarketId market) {
  return fetched<Fetched::Spread>(
      order_book::fetch_spread(std::move(addresses), market, std::move(identity)), market);
}

}  // namespace data
