#include "data/stream/snapshot_task.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "data/snapshot.hpp"

namespace stream {
namespace {

using Fetch = boost::asio::awaitable<data::Fetched> (*)(data::ClientIdentity, data::MarketId);

Fetch fetch_of(Topic topic) {
  switch (topic) {
    case Topic::Trades: return data::fetched_trades;
    case Topic::Candles: return data::fetched_candles;
    case Topic::OrderBook: return data::fetched_order_book;
    case Topic::Spread: return data::fetched_spread;
    case Topic::Summary: return data::fetched_summary;
    case Topic::Liquidity: return data::fetched_liquidity;
  }
  return data::fetched_trades;
}

// Parameters by value: the coroutine owns its identity copy, market and sender.
boost::asio::awaitable<void> fetch_and_send(Fetch fetch, data::ClientIdentity identity, data::MarketId market,
                                            CommandSender sender) {
  auto fetching = fetch(std::move(identity), market);
  data::Fetched fetched = co_await std::move(fetching);
  auto sending = sender.send(StreamCommand::Fetched{std::move(fetched)});
  co_await std::move(sending);
}

}  // namespace

void start_snapshots(boost::asio::any_io_executor executor, const data::ClientIdentity& identity,
                     const std::vector<TopicPair>& pairs, const CommandSender& sender) {
  for (const TopicPair& pair : pairs)
    boost::asio::co_spawn(executor, fetch_and_send(fetch_of(pair.topic), identity, pair.market, sender),
                          boost::asio::detached);
}

}  // namespace stream
