#pragma once
// The candles request: every interval of one market in one call.
#include <boost/asio/awaitable.hpp>
#include <expected>
#include <map>
#include <vector>

#include "data/candle.hpp"
#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/json.hpp"
#include "data/request_error.hpp"

namespace data {

template <>
struct json::Record<Candle> {
  static constexpr std::string_view name = "Candle";
  static constexpr std::array fields = {json::field<&Candle::ot>("ot"),
                                        json::field<&Candle::ct>("ct"),
                                        json::field<&Candle::o>("o"),
                                        json::field<&Candle::h>("h"),
                                        json::field<&Candle::l>("l"),
                                        json::field<&Candle::c>("c"),
                                        json::field<&Candle::v, json::F64String>("v"),
                                        json::field<&Candle::qv, json::F64String>("qv")};
};

// The candle payload: interval keys to candle lists. Keys that name no interval are dropped with
// their candles; a repeated key replaces the earlier list; candles whose open, high, low or close
// is not above zero are left out.
struct CandlePayload {
  std::map<Interval, std::vector<Candle>> intervals;
};
bool read_value(json::Cursor& c, CandlePayload& out);

namespace candle {

// "/markets/{id}/ohlc/1m,3m,...,1w"
std::string path(MarketId market);

// GET the candles of all 13 intervals.
boost::asio::awaitable<std::expected<CandleSet, FetchError>> fetch(environment::Addresses addresses,
                                                                   ClientIdentity identity,
                                                                   MarketId market);

}  // namespace candle
}  // namespace data
