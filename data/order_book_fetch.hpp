#pragma once
// The order book and top-of-book requests and their payload records.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <vector>

#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/json.hpp"
#include "data/order_book.hpp"
#include "data/request_error.hpp"

namespace data {

// The full book as the service sends it.
struct EndpointOrderBook {
  std::vector<Order> asks;  // lowest price first
  std::vector<Order> bids;  // highest price first
  std::int64_t seqNum = 0;
};

// The top-of-book answer: the same record without the sequence number (a seqNum key is skipped).
struct TopOfBook {
  std::vector<Order> asks;
  std::vector<Order> bids;
};

namespace json {
// A JSON integer from 0 up to the largest signed 64-bit value (sequence numbers).
struct NonNegativeI64 {
  static bool read(Cursor& c, std::int64_t& out);
  static const char* shortcut(const char* text, std::int64_t& out);
};
}  // namespace json

template <>
struct json::Record<Order> {
  static constexpr std::string_view name = "Order";
  // The price must be a string without escapes; the amount may be a number or a string.
  static constexpr std::array fields = {
      json::field<&Order::price>("p"), json::field<&Order::amount, json::FloatNumberOrString>("a")};
};

template <>
struct json::Record<EndpointOrderBook> {
  static constexpr std::string_view name = "EndpointOrderBook";
  static constexpr std::array fields = {
      json::field<&EndpointOrderBook::asks>("asks"), json::field<&EndpointOrderBook::bids>("bids"),
      json::field<&EndpointOrderBook::seqNum, json::NonNegativeI64>("seqNum")};
};

template <>
struct json::Record<TopOfBook> {
  static constexpr std::string_view name = "EndpointOrderBook";
  static constexpr std::array fields = {json::field<&TopOfBook::asks>("asks"),
                                        json::field<&TopOfBook::bids>("bids")};
};

namespace order_book {

// GET /markets/{id}/orderbook: the whole book, sides in the order the service sent them.
boost::asio::awaitable<std::expected<OrderBook, FetchError>> fetch(environment::Addresses addresses,
                                                                   MarketId market,
                                                                   ClientIdentity identity);

// GET /markets/{id}/orderbook?limit=1: the first level of each side, stamped with the time now.
boost::asio::awaitable<std::expected<Spread, OrderBookError>> fetch_spread(
    environment::Addresses addresses, MarketId market, ClientIdentity identity);

// The spread of a decoded top-of-book answer, or which side was empty.
std::expected<Spread, OrderBookError> spread_of(MarketId market, const TopOfBook& book,
                                                Timestamp now);

}  // namespace order_book
}  // namespace data
