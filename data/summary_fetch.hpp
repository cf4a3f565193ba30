/*
 * Ties the JSON keys of two market payloads to the members of plain structs and declares the
 * coroutines that fetch them. The records nest as the objects do: ResponseResult holds a
 * ResponsePrice, which holds a Change. Code that decodes one of these types has to see its
 * specialization first, so it needs this header and not just the one that defines the struct.
 */
#pragma once
// The 24-hour summary and liquidity requests. Every leaf of these payloads is a JSON string
// written without escapes.
#include <boost/asio/awaitable.hpp>
#include <expected>

#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/json.hpp"
#include "data/liquidity.hpp"
#include "data/request_error.hpp"
#include "data/summary.hpp"

namespace data {

template <>
struct json::Record<Change> {
  static constexpr std::string_view name = "Change";
  // std::array deduces a single element type, so the json::field calls in one list must all return
  // the same type, whatever member they name.
  static constexpr std::array fields = {json::field<&Change::percentage>("percentage"),
                                        json::field<&Change::absolute>("absolute")};
};

// The strings are the service's spelling and the member pointers are ours: a member can be renamed
// freely, but changing a string changes which key is read.
template <>
struct json::Record<ResponsePrice> {
  static constexpr std::string_view name = "ResponsePrice";
  static constexpr std::array fields = {
      json::field<&ResponsePrice::last>("last"), json::field<&ResponsePrice::low>("low"),
      json::field<&ResponsePrice::high>("high"), json::field<&ResponsePrice::change>("change")};
};

template <>
struct json::Record<ResponseResult> {
  static constexpr std::string_view name = "ResponseResult";
  // The volumes are doubles that arrive as quoted text, so both name F64String; price is an object
  // with its own record and needs no kind.
  static constexpr std::array fields = {
      json::field<&ResponseResult::price>("price"),
      json::field<&ResponseResult::volumeBase, json::F64String>("volumeBase"),
      json::field<&ResponseResult::volumeQuote, json::F64String>("volumeQuote")};
};

template <>
struct json::Record<Group> {
  static constexpr std::string_view name = "Group";
  // The key is the text "100", a name inside the object and not an array index.
  static constexpr std::array fields = {json::field<&Group::within_100bp, json::F64String>("100")};
};

template <>
struct json::Record<Pair> {
  static constexpr std::string_view name = "Pair";
  static constexpr std::array fields = {json::field<&Pair::base>("base"),
                                        json::field<&Pair::quote>("quote")};
};

template <>
struct json::Record<Liquidity> {
  static constexpr std::string_view name = "Liquidity";
  static constexpr std::array fields = {json::field<&Liquidity::bid>("bid"),
                                        json::field<&Liquidity::ask>("ask")};
};

namespace summary {
// GET /markets/{id}/summary/24h
boost::asio::awaitable<std::expected<ResponseResult, FetchError>> fetch(
    environment::Addresses addresses, MarketId market, ClientIdentity identity);
}  // namespace summary

namespace liquidity {
// GET /markets/{id}/book/liquidity
boost::asio::awaitable<std::expected<Liquidity, FetchError>> fetch(environment::Addresses addresses,
                                                                   MarketId market,
                                                                   ClientIdentity identity);
}  // namespace liquidity

}  // namespace data
