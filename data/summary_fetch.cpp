/*
 * Runs the two market requests through one shared coroutine, since they differ only in path and
 * payload type. It builds the URL, awaits the decoded reply and hands back the `result` member of
 * the Response wrapper. A failure at either step comes back as a FetchError in the std::expected.
 */
#include "data/summary_fetch.hpp"

#include "data/request.hpp"

namespace data {
namespace {

// The parameters are taken by value so that the coroutine frame owns them: a reference could
// dangle while the request is suspended.
template <class T>
boost::asio::awaitable<std::expected<T, FetchError>> fetch_result(environment::Addresses addresses,
                                                                  std::string path,
                                                                  ClientIdentity identity) {
  auto url = request::api_url(addresses, path);
  if (!url) co_return std::unexpected(FetchError::request_failed(url.error()));
  auto fetching = request::fetch_json<Response<T>>(Request::get(std::move(*url))
                                                       .with_identity(addresses, identity)
                                                       .with_reply_limit(kMarketDataReplyLimit));
  // An asio awaitable is move-only and is awaited as an rvalue, so the named object has to be
  // moved.
  auto payload = co_await std::move(fetching);
  if (!payload) co_return std::unexpected(FetchError::request_failed(std::move(payload.error())));
  co_return std::move(payload->result);
}

}  // namespace

// Not a coroutine itself: it passes on the inner awaitable, whose frame holds the moved arguments,
// so nothing refers to this call's parameters afterwards.
boost::asio::awaitable<std::expected<ResponseResult, FetchError>> summary::fetch(
    environment::Addresses addresses, MarketId market, ClientIdentity identity) {
  return fetch_result<ResponseResult>(
      std::move(addresses), "/markets/" + market.to_string() + "/summary/24h", std::move(identity));
}

boost::asio::awaitable<std::expected<Liquidity, FetchError>> liquidity::fetch(
    environment::Addresses addresses, MarketId market, ClientIdentity identity) {
  return fetch_result<Liquidity>(std::move(addresses),
                                 "/markets/" + market.to_string() + "/book/liquidity",
                                 std::move(identity));
}

}  // namespace data
