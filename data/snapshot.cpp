#include "data/snapshot.hpp"

#include "data/candle_fetch.hpp"
#include "data/order_book_fetch.hpp"
#include "data/summary_fetch.hpp"
#include "data/trade_fetch.hpp"

namespace data {

MarketUpdate Fetched::into_update() && {
  struct Convert {
    MarketUpdate::Kind operator()(OrderBook& f) { return MarketUpdate::OrderBook{std::move(f.result)}; }
    MarketUpdate::Kind operator()(Trades& f) { return MarketUpdate::Trades{std::move(f.result)}; }
    MarketUpdate::Kind operator()(Candles& f) { return MarketUpdate::Candles{std::move(f.result)}; }
    MarketUpdate::Kind operator()(Summary& f) { return MarketUpdate::Summary{std::move(f.result)}; }
    MarketUpdate::Kind operator()(Liquidity& f) { return MarketUpdate::Liquidity{std::move(f.result)}; }
    MarketUpdate::Kind operator()(Spread& f) { return MarketUpdate::Spread{std::move(f.result)}; }
  };
  return MarketUpdate{market, std::visit(Convert{}, value)};
}

// Each awaits its request made beforehand (g++ 12 mishandles temporaries inside co_await).
boost::asio::awaitable<Fetched> fetched_order_book(ClientIdentity identity, MarketId market) {
  auto request = order_book::fetch(market, std::move(identity));
  auto result = co_await std::move(request);
  co_return Fetched{market, Fetched::OrderBook{std::move(result)}};
}

boost::asio::awaitable<Fetched> fetched_trades(ClientIdentity identity, MarketId market) {
  auto request = trade::fetch(market, std::move(identity));
  auto result = co_await std::move(request);
  co_return Fetched{market, Fetched::Trades{std::move(result)}};
}

boost::asio::awaitable<Fetched> fetched_candles(ClientIdentity identity, MarketId market) {
  auto request = candle::fetch(std::move(identity), market);
  auto result = co_await std::move(request);
  co_return Fetched{market, Fetched::Candles{std::move(result)}};
}

boost::asio::awaitable<Fetched> fetched_summary(ClientIdentity identity, MarketId market) {
  auto request = summary::fetch(market, std::move(identity));
  auto result = co_await std::move(request);
  co_return Fetched{market, Fetched::Summary{std::move(result)}};
}

boost::asio::awaitable<Fetched> fetched_liquidity(ClientIdentity identity, MarketId market) {
  auto request = liquidity::fetch(market, std::move(identity));
  auto result = co_await std::move(request);
  co_return Fetched{market, Fetched::Liquidity{std::move(result)}};
}

boost::asio::awaitable<Fetched> fetched_spread(ClientIdentity identity, MarketId market) {
  auto request = order_book::fetch_spread(market, std::move(identity));
  auto result = co_await std::move(request);
  co_return Fetched{market, Fetched::Spread{std::move(result)}};
}

}  // namespace data
