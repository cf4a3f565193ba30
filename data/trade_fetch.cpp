/*
 * Requests a market's recent trades and converts the service's records to Trade values. An error
 * from the URL or the request returns before any conversion; otherwise to_trade handles the
 * records one by one, in the order received.
 */
#include "data/trade_fetch.hpp"

#include "data/request.hpp"

namespace data {

// For example, t = 1500000000 with s = "b" gives 1970-01-01 00:00:01.5 UTC and Side::Bid. An
// unknown s keeps the trade and leaves only its side empty.
Trade to_trade(const EndpointTrade& t) {
  std::optional<Side> side;
  if (t.s == "s") side = Side::Ask;
  if (t.s == "b") side = Side::Bid;
  // The nanosecond count is the time itself: every signed 64-bit value is a valid instant.
  return Trade{t.p, t.a, Timestamp(std::chrono::nanoseconds(t.t)), side};
}

namespace trade {

boost::asio::awaitable<std::expected<std::vector<Trade>, FetchError>> fetch(
    environment::Addresses addresses, MarketId market, ClientIdentity identity) {
  auto url = request::api_url(addresses, "/markets/" + market.to_string() + "/trades?limit=1000");
  if (!url) co_return std::unexpected(FetchError::request_failed(url.error()));
  auto fetching = request::fetch_json<Response<std::vector<EndpointTrade>>>(
      Request::get(std::move(*url))
          .with_identity(addresses, identity)
          .with_reply_limit(kMarketDataReplyLimit));
  auto payload = co_await std::move(fetching);
  if (!payload) co_return std::unexpected(FetchError::request_failed(std::move(payload.error())));
  std::vector<Trade> trades;
  // The size is known, so one allocation is enough; an empty list gives an empty vector, not an
  // error.
  trades.reserve(payload->result.size());
  for (const EndpointTrade& t : payload->result) trades.push_back(to_trade(t));
  co_return trades;
}

}  // namespace trade
}  // namespace data
