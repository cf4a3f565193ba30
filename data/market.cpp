/*
 * Fetches a market list and a relevance ranking over HTTP at the same time and joins them into a
 * catalogue keyed by market id. fetch_all builds both requests, waits for the pair, and hands the
 * replies to build_catalogue once both have succeeded. build_catalogue turns the ranking into an
 * id-to-position map, splits each slug at its colons and has instrument_label shorten the contract
 * words. The join and label code does no I/O and shares no mutable state.
 */
#include "data/market.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdio>
#include <cstdlib>

#include "data/environment.hpp"
#include "data/request.hpp"
#include "data/stop.hpp"
#include "data/upper_case.hpp"

// g++ 12 pairs asio's coroutine-frame allocation with the wrong deallocation when it inlines a
// co_spawn of an awaitable; the pairing is right (asio's own operator new and delete).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace data {
namespace asio = boost::asio;

std::string Asset::fmt() const { return to_upper(symbol); }

bool listed_before(const Market& a, const Market& b) {
  // Unranked markets all carry kUnranked, the largest value, so they land after the ranked ones
  // and are ordered among themselves by slug.
  if (a.rank != b.rank) return a.rank < b.rank;
  return a.slug < b.slug;  // byte order, a proper prefix first
}

// The match is exact and upper case only. An unknown word comes back as the caller's own view, so
// its text must outlive the result.
std::string_view abbreviate_period(std::string_view word) {
  static constexpr std::pair<std::string_view, std::string_view> kShort[] = {
      {"FUTURE", "FUT"},      {"DAILY", "DAY"},         {"WEEKLY", "WEEK"},
      {"BIWEEKLY", "BIWEEK"}, {"MONTHLY", "MONTH"},     {"BIMONTHLY", "BIMONTH"},
      {"QUARTERLY", "QTR"},   {"BIQUARTERLY", "BIQTR"}, {"PERPETUAL", "PERP"},
      {"PREDICTION", "PRED"},
  };
  for (auto [longer, shorter] : kShort)
    if (word == longer) return shorter;
  return word;
}

std::string instrument_label(std::string_view instrument) {
  // `rest` and `word` are views into this string, so it has to live until the loop ends.
  std::string upper = to_upper(instrument);
  std::string label;
  bool first = true;
  std::string_view rest = upper;
  for (;;) {
    auto dash = rest.find('-');
    std::string_view word = rest.substr(0, dash);
    // `first` turns false at the first word kept, not the first word read, so a dropped leading
    // word leaves no stray dash: "inverse-btcusd-daily" gives "BTCUSD-DAY".
    if (word != "QUANTO" && word != "INVERSE") {
      if (!first) label += '-';
      label += abbreviate_period(word);
      first = false;
    }
    // Must come before the remove_prefix: npos + 1 wraps to 0, and the loop would never advance.
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 1);
  }
  return label;
}

Catalogue build_catalogue(std::vector<ResponseMarket> markets, const RelevanceResponse& ranking) {
  std::unordered_map<std::uint64_t, std::uint64_t> ranks;
  ranks.reserve(ranking.result.size());
  // Ranks count from 0, and assignment lets a later position win: {7, 9, 7} gives 9 rank 1 and 7
  // rank 2.
  for (std::size_t i = 0; i < ranking.result.size(); ++i) ranks[ranking.result[i]] = i;

  Catalogue catalogue;
  catalogue.reserve(markets.size());
  for (ResponseMarket& entry : markets) {
    // Skipped before its id is used, so an inactive duplicate does not remove an active entry
    // already stored.
    if (!entry.active) continue;
    // The views below point into entry.slug, which is why the slug is copied into the market and
    // not moved like the names.
    std::string_view slug = entry.slug;
    auto colon = slug.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view exchange = slug.substr(0, colon);
    std::string_view instrument = slug.substr(colon + 1);
    instrument = instrument.substr(0, instrument.find(':'));  // parts after the second are ignored
    auto rank = ranks.find(entry.id);
    Market market{MarketId{entry.id}, entry.slug,
                  Exchange{std::move(entry.exchange.name), std::string(exchange)},
                  Instrument{std::move(entry.instrument.base), std::move(entry.instrument.quote),
                             instrument_label(instrument)},
                  rank == ranks.end() ? kUnranked : rank->second};
    catalogue.insert_or_assign(market.id, std::move(market));
  }
  return catalogue;
}

namespace market {
namespace {

using ListResult = std::expected<Response<std::vector<ResponseMarket>>, RequestError>;
using RankingResult = std::expected<RelevanceResponse, RequestError>;

// Stops the other request as soon as one has failed.
struct CancelOnFailure {
  template <class Result>
  asio::cancellation_type_t operator()(const std::exception_ptr& e, const Result& result) const {
    // Asked after each request completes; `none` lets the other one run on.
    return (e || !result) ? asio::cancellation_type::all : asio::cancellation_type::none;
  }
};

}  // namespace

asio::awaitable<std::expected<Catalogue, FetchError>> fetch_all(environment::Addresses addresses,
                                                                ClientIdentity identity) {
  auto list_url = request::api_url(addresses, "/markets");
  if (!list_url) co_return std::unexpected(FetchError::request_failed(list_url.error()));
  auto ranking_url = request::api_url(addresses, "/vtix/series-search-rankings");
  // ranking_url is dereferenced below, so this relies on stop_program not returning.
  if (!ranking_url) stop_program("Create relevance request");
  Request list_request = Request::get(std::move(*list_url))
                             .with_identity(addresses, identity)
                             .with_reply_limit(kMarketDataReplyLimit);
  Request ranking_request = Request::get(std::move(*ranking_url))
                                .with_identity(addresses, identity)
                                .with_reply_limit(kMarketDataReplyLimit);

  auto executor = co_await asio::this_coro::executor;
  // With asio::deferred nothing starts here; both requests are launched when the group is awaited.
  auto list = asio::co_spawn(
      executor, request::fetch_json<Response<std::vector<ResponseMarket>>>(std::move(list_request)),
      asio::deferred);
  auto ranking = asio::co_spawn(
      executor, request::fetch_json<RelevanceResponse>(std::move(ranking_request)), asio::deferred);
  auto group = asio::experimental::make_parallel_group(std::move(list), std::move(ranking));
  auto waiting = group.async_wait(CancelOnFailure{}, asio::use_awaitable);
  // `order` lists the requests by completion; index 0 is the list and 1 the ranking, as passed to
  // make_parallel_group.
  auto [order, list_error, list_result, ranking_error, ranking_result] =
      co_await std::move(waiting);
  // The request that finished first decides when it failed; the other was then abandoned, and
  // whatever it reports is an effect of that.
  for (std::size_t index : order) {
    // If the ranking fails first, `order` is {1, 0}: its error is returned and the cancelled
    // list's result is never examined.
    bool failed_by_exception = index == 0 ? bool(list_error) : bool(ranking_error);
    if (failed_by_exception)
      co_return std::unexpected(
          FetchError::request_failed(RequestError{RequestError::NetworkUnreachable{}}));
    if (index == 0 && !list_result)
      co_return std::unexpected(FetchError::request_failed(std::move(list_result.error())));
    if (index == 1 && !ranking_result)
      co_return std::unexpected(FetchError::request_failed(std::move(ranking_result.error())));
  }
  // Both results hold values here, since any failure has returned from the loop.
  co_return build_catalogue(std::move(list_result->result), *ranking_result);
}

}  // namespace market
}  // namespace data
