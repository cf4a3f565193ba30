#pragma once
// The market catalogue: the market list joined with the relevance ranking, with short labels.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/json.hpp"
#include "data/market_id.hpp"
#include "data/request_error.hpp"

namespace data {

struct Asset {
  std::string symbol;       // as the service spells it
  std::string fmt() const;  // upper-cased (full Unicode mapping)
  friend bool operator==(const Asset&, const Asset&) = default;
};

struct ResponseExchange {
  std::string name;
};
struct ResponseInstrument {
  Asset base;
  Asset quote;
};
struct ResponseMarket {
  std::uint64_t id = 0;
  std::string slug;  // "<exchange>:<instrument words joined by '-'>"
  ResponseExchange exchange;
  ResponseInstrument instrument;
  bool active = false;
};
struct RelevanceResponse {
  std::vector<std::uint64_t> result;  // market ids, most relevant first
};

template <>
struct json::Record<Asset> {
  static constexpr std::string_view name = "Asset";
  static constexpr std::array fields = {json::field<&Asset::symbol>("symbol")};
};
template <>
struct json::Record<ResponseExchange> {
  static constexpr std::string_view name = "ResponseExchange";
  static constexpr std::array fields = {json::field<&ResponseExchange::name>("name")};
};
template <>
struct json::Record<ResponseInstrument> {
  static constexpr std::string_view name = "ResponseInstrument";
  static constexpr std::array fields = {json::field<&ResponseInstrument::base>("base"),
                                        json::field<&ResponseInstrument::quote>("quote")};
};
template <>
struct json::Record<ResponseMarket> {
  static constexpr std::string_view name = "ResponseMarket";
  static constexpr std::array fields = {json::field<&ResponseMarket::id>("id"),
                                        json::field<&ResponseMarket::slug>("slug"),
                                        json::field<&ResponseMarket::exchange>("exchange"),
                                        json::field<&ResponseMarket::instrument>("instrument"),
                                        json::field<&ResponseMarket::active>("active")};
};
template <>
struct json::Record<RelevanceResponse> {
  static constexpr std::string_view name = "RelevanceResponse";
  static constexpr std::array fields = {json::field<&RelevanceResponse::result>("result")};
};

struct Exchange {
  std::string name;
  std::string slug;  // the market slug before its first ':'
  const std::string& fmt() const { return slug; }
  friend bool operator==(const Exchange&, const Exchange&) = default;
};

struct Instrument {
  Asset base;
  Asset quote;
  std::string label;  // "BTCUSD-PERP-FUT"
  const std::string& fmt() const { return label; }
  friend bool operator==(const Instrument&, const Instrument&) = default;
};

inline constexpr std::uint64_t kUnranked = std::numeric_limits<std::uint64_t>::max();

struct Market {
  MarketId id;
  std::string slug;
  Exchange exchange;
  Instrument instrument;
  std::uint64_t rank = kUnranked;  // position in the relevance ranking

  // "<exchange slug> <label>"
  std::string fmt() const { return exchange.slug + " " + instrument.label; }

  friend bool operator==(const Market&, const Market&) = default;
};

// Listing order: ranked markets first by rank, then by slug bytes (a proper prefix first).
bool listed_before(const Market& a, const Market& b);

using Catalogue = std::unordered_map<MarketId, Market>;

// The short form of a contract-period word ("PERPETUAL" -> "PERP"), or the word itself.
std::string_view abbreviate_period(std::string_view word);

// The label of a slug's instrument part: upper-cased, QUANTO and INVERSE dropped, periods
// shortened ("btcusd-perpetual-future-inverse" -> "BTCUSD-PERP-FUT").
std::string instrument_label(std::string_view instrument);

// The catalogue from the two replies: inactive markets and slugs without ':' are left out; a later
// entry with the same id replaces an earlier one; a ranking id seen twice keeps its last position.
Catalogue build_catalogue(std::vector<ResponseMarket> markets, const RelevanceResponse& ranking);

namespace market {

// The market list and the relevance ranking, requested together; the first failure ends it.
boost::asio::awaitable<std::expected<Catalogue, FetchError>> fetch_all(
    environment::Addresses addresses, ClientIdentity identity);

}  // namespace market
}  // namespace data
