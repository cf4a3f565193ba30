#pragma once
// One change to the market data store: a market and one of eleven kinds. The stream client builds
// them from stream messages and from REST snapshot results; MarketData::update applies them.
#include <expected>
#include <utility>
#include <variant>
#include <vector>

#include "data/candle.hpp"
#include "data/liquidity.hpp"
#include "data/market_id.hpp"
#include "data/order_book.hpp"
#include "data/request_error.hpp"
#include "data/summary.hpp"
#include "data/trade.hpp"

namespace data {

struct MarketUpdate {
  // REST snapshot of the whole book (replaces it).
  struct OrderBook {
    std::expected<data::OrderBook, FetchError> result;
  };
  // Stream snapshot of the whole book (replaces it); its market is the update's market.
  struct OrderBookSnapshot {
    data::OrderBook book;
  };
  // Stream delta, applied only to a loaded book.
  struct OrderBookDelta {
    BookDelta delta;
  };
  // Top of book from REST (may fail) or the stream.
  struct Spread {
    std::expected<data::Spread, OrderBookError> result;
  };
  // 24-hour summary from REST (may fail) or the stream.
  struct Summary {
    std::expected<ResponseResult, FetchError> result;
  };
  // REST list of recent trades, oldest first (replaces the list).
  struct Trades {
    std::expected<std::vector<Trade>, FetchError> result;
  };
  // Stream trades in message order (appended).
  struct NewTrades {
    std::vector<Trade> trades;
  };
  // REST candles of every interval (replaces the set).
  struct Candles {
    std::expected<CandleSet, FetchError> result;
  };
  // Stream candles, merged into existing interval lists by close time.
  struct CandleUpdates {
    std::vector<std::pair<Interval, Candle>> candles;
  };
  // Liquidity from REST (may fail) or the stream.
  struct Liquidity {
    std::expected<data::Liquidity, FetchError> result;
  };
  // A market message the client does not use.
  struct Unsupported {};

  using Kind = std::variant<OrderBook, OrderBookSnapshot, OrderBookDelta, Spread, Summary, Trades,
                            NewTrades, Candles, CandleUpdates, Liquidity, Unsupported>;

  MarketId market;
  Kind kind;
};

}  // namespace data
