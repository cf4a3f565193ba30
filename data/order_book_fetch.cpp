/*
 * Fetches a market's whole order book, or only its best bid and ask, over REST. Both coroutines
 * build the URL, await the decoded reply and wrap a failure at either step in their own error
 * type. The top-of-book path then passes its reply to spread_of, which needs no network and
 * decides whether both sides are present.
 */
#include "data/order_book_fetch.hpp"

#include <chrono>
#include <limits>

#include "data/request.hpp"

namespace data {

bool json::NonNegativeI64::read(Cursor& c, std::int64_t& out) {
  std::uint64_t value = 0;
  if (!c.read_u64(value)) return false;
  // The range is checked while the value is still unsigned: 9223372036854775807 passes, and one
  // more is reported as invalid instead of turning negative in the cast.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return c.invalid_value("integer `" + std::to_string(value) + "`", "i64");
  out = static_cast<std::int64_t>(value);
  return true;
}

const char* json::NonNegativeI64::shortcut(const char* text, std::int64_t& out) {
  std::uint64_t value = 0;
  const char* end = detail::shortcut(text, value);
  // Null means the value was not taken here; `out` is then unchanged and no error is recorded by
  // this function, unlike read().
  if (!end || value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return nullptr;
  out = static_cast<std::int64_t>(value);
  return end;
}

namespace order_book {

// The parameters are taken by value, so the coroutine frame holds them while it is suspended.
boost::asio::awaitable<std::expected<OrderBook, FetchError>> fetch(environment::Addresses addresses,
                                                                   MarketId market,
                                                                   ClientIdentity identity) {
  auto url = request::api_url(addresses, "/markets/" + market.to_string() + "/orderbook");
  // A bad URL ends the call before a request is made.
  if (!url) co_return std::unexpected(FetchError::request_failed(url.error()));
  auto fetching = request::fetch_json<Response<EndpointOrderBook>>(
      Request::get(std::move(*url))
          .with_identity(addresses, identity)
          .with_reply_limit(kMarketDataReplyLimit));
  // An awaitable is move-only and can be awaited once, hence the move.
  auto payload = co_await std::move(fetching);
  if (!payload) co_return std::unexpected(FetchError::request_failed(std::move(payload.error())));
  EndpointOrderBook& book = payload->result;
  // The market comes from the argument because the payload has none. Nothing sorts the sides here,
  // and OrderBook::apply_delta takes bids.front() as the best bid, so the order received matters.
  co_return OrderBook{market, std::move(book.asks), std::move(book.bids), book.seqNum};
}

std::expected<Spread, OrderBookError> spread_of(MarketId market, const TopOfBook& book,
                                                Timestamp now) {
  // Both sides are tested first, or an empty book would be reported as missing only its bids.
  if (book.bids.empty() && book.asks.empty())
    return std::unexpected(OrderBookError{OrderBookError::MissingSide{Side::Both}});
  if (book.bids.empty())
    return std::unexpected(OrderBookError{OrderBookError::MissingSide{Side::Bid}});
  if (book.asks.empty())
    return std::unexpected(OrderBookError{OrderBookError::MissingSide{Side::Ask}});
  // Only the first level of each side is read, so further levels in a reply would have no effect.
  return Spread{market, book.bids.front(), book.asks.front(), now};
}

boost::asio::awaitable<std::expected<Spread, OrderBookError>> fetch_spread(
    environment::Addresses addresses, MarketId market, ClientIdentity identity) {
  auto url = request::api_url(addresses, "/markets/" + market.to_string() + "/orderbook?limit=1");
  if (!url) co_return std::unexpected(OrderBookError{OrderBookError::RequestFailed{url.error()}});
  auto fetching =
      request::fetch_json<Response<TopOfBook>>(Request::get(std::move(*url))
                                                   .with_identity(addresses, identity)
                                                   .with_reply_limit(kMarketDataReplyLimit));
  auto payload = co_await std::move(fetching);
  if (!payload)
    co_return std::unexpected(
        OrderBookError{OrderBookError::RequestFailed{std::move(payload.error())}});
  // The clock is read after the reply has arrived, so the stamp is the time of receipt. The cast
  // fixes the unit at nanoseconds, since the tick of system_clock differs between standard
  // libraries.
  auto now =
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  co_return spread_of(market, payload->result, now);
}

}  // namespace order_book
}  // namespace data
