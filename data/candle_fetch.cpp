/*
 * Asks for one market's candles in a single request and turns the reply, an object keyed by
 * interval, into a CandleSet whose lists hold only candles with prices above zero.
 */
#include "data/candle_fetch.hpp"

#include <algorithm>

#include "data/request.hpp"

namespace data {
namespace {

bool positive(const Float& f) { return f.value > 0; }  // NaN is not

}  // namespace

bool read_value(json::Cursor& c, CandlePayload& out) {
  return c.for_each_member(&out, [](json::Cursor& c, void* context, std::string_view key) {
    auto& payload = *static_cast<CandlePayload*>(context);
    auto interval = interval_from_key(key);
    // The unwanted value still has to be consumed, so that the cursor stands at the next member.
    if (!interval) return c.skip();
    std::vector<Candle> candles;
    if (!json::read_value(c, candles)) return false;
    // One bad price drops the whole candle: o=10, h=12, l=0, c=11 goes because of l. Volumes are
    // not tested, so a candle with v=0 stays.
    std::erase_if(candles, [](const Candle& k) {
      return !(positive(k.o) && positive(k.h) && positive(k.l) && positive(k.c));
    });
    payload.intervals[*interval] = std::move(candles);
    return true;
  });
}

namespace candle {

std::string path(MarketId market) {
  std::string out = "/markets/" + market.to_string() + "/ohlc/";
  for (Interval i : kIntervals) {
    // The test names an interval instead of a position, so the commas come out right only while
    // kIntervals starts with OneMinute.
    if (i != Interval::OneMinute) out += ',';
    out += interval_key(i);
  }
  return out;
}

boost::asio::awaitable<std::expected<CandleSet, FetchError>> fetch(environment::Addresses addresses,
                                                                   ClientIdentity identity,
                                                                   MarketId market) {
  auto url = request::api_url(addresses, path(market));
  if (!url) co_return std::unexpected(FetchError::request_failed(url.error()));
  auto fetching =
      request::fetch_json<Response<CandlePayload>>(Request::get(std::move(*url))
                                                       .with_identity(addresses, identity)
                                                       .with_reply_limit(kMarketDataReplyLimit));
  auto payload = co_await std::move(fetching);
  if (!payload) co_return std::unexpected(FetchError::request_failed(std::move(payload.error())));
  co_return CandleSet{market, std::move(payload->result.intervals)};
}

}  // namespace candle
}  // namespace data
