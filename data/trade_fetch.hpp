#pragma once
// The recent-trades request and its payload record.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/json.hpp"
#include "data/request_error.hpp"
#include "data/trade.hpp"

namespace data {

// One trade as the service sends it.
struct EndpointTrade {
  std::int64_t t = 0;  // nanoseconds since 1970-01-01 UTC
  Float p;
  Float a;
  std::string s;  // one character: "b" buy, "s" sell
};

template <>
struct json::Record<EndpointTrade> {
  static constexpr std::string_view name = "EndpointTrade";
  static constexpr std::array fields = {
      json::field<&EndpointTrade::t>("t"), json::field<&EndpointTrade::p>("p"),
      json::field<&EndpointTrade::a, json::FloatNumberOrString>("a"),
      json::field<&EndpointTrade::s, json::Char>("s")};
};

// "s" is a sell (Ask), "b" a buy (Bid), anything else has no side.
Trade to_trade(const EndpointTrade& trade);

namespace trade {

// GET /markets/{id}/trades?limit=1000, in the order received.
boost::asio::awaitable<std::expected<std::vector<Trade>, FetchError>> fetch(
    environment::Addresses addresses, MarketId market, ClientIdentity identity);

}  // namespace trade
}  // namespace data
