/*
 * Loads and saves a dashboard through coroutines that build a URL, send one request and turn the
 * reply into a value or a RequestError. A load reads the stored dashboard first; if the reply is
 * valid but holds none, a second request gets the watch list from which a starting dashboard is
 * built. A failure at any step ends the load, so a broken reply is not mistaken for an account
 * without a dashboard. A save runs from the copy made by SaveDashboard::create, and hands that
 * copy's stamp back once the post has succeeded.
 */
#include "data/dashboard/remote.hpp"

// g++ 12 takes the coroutine frame's own operator delete for a mismatch when one coroutine of
// this file awaits another that it inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <boost/asio/use_awaitable.hpp>

#include "data/dashboard/dashboard_read.hpp"
#include "data/dashboard/starting_dashboard.hpp"
#include "data/environment.hpp"
#include "data/json.hpp"
#include "data/request.hpp"

namespace dashboard {
namespace {

using data::RequestError;
using data::json::Cursor;

constexpr std::string_view kMainBucketPath = "/user/settings/?bucket=main";

// The tail is appended as it stands, so it must bring its own "&", as the save's
// "&keyPath=dashboard" does. Without a tail the whole bucket is asked for, which is why the read
// expects an object with a "dashboard" field.
std::string bucket_path(std::string_view format_tail = "") {
  return "/user/settings?bucket=" + std::string(DASHBOARD_BUCKET) + std::string(format_tail);
}

struct DashboardResponse {
  std::optional<Dashboard> dashboard;
};

// Plugs the dashboard's own reader into the field table below, in place of the reader chosen by
// the field's type.
struct OptionalDashboard {
  static bool read(Cursor& c, std::optional<Dashboard>& out) {
    return detail::read_dashboard_value(c, out);
  }
};

struct Global {
  std::optional<std::vector<MarketId>> watchlist;
};

struct GlobalResponse {
  std::optional<Global> global;
};

}  // namespace
}  // namespace dashboard

// These specializations belong to a template of another namespace, so the dashboard namespace is
// closed around them. They must stand before the read functions below, whose calls would otherwise
// instantiate the general template first.
template <>
struct data::json::Record<dashboard::DashboardResponse> {
  static constexpr std::string_view name = "Response";
  static constexpr std::array fields = {
      optional_field<&dashboard::DashboardResponse::dashboard, dashboard::OptionalDashboard>(
          "dashboard")};
};

template <>
struct data::json::Record<dashboard::Global> {
  static constexpr std::string_view name = "Global";
  static constexpr std::array fields = {optional_field<&dashboard::Global::watchlist>("watchlist")};
};

template <>
struct data::json::Record<dashboard::GlobalResponse> {
  static constexpr std::string_view name = "Response";
  static constexpr std::array fields = {
      optional_field<&dashboard::GlobalResponse::global>("global")};
};

namespace dashboard {

std::expected<std::optional<Dashboard>, RequestError> read_dashboard_reply(std::string_view body) {
  auto read = detail::read_with_dashboard(body, [](Cursor& c, std::optional<Dashboard>& out) {
    // A reply of plain null is a success that leaves `out` as it came, without trying to read an
    // object.
    if (c.read_null()) return true;
    DashboardResponse response;
    if (!data::json::read_value(c, response)) return false;
    out = std::move(response.dashboard);
    return true;
  });
  if (!read) return std::unexpected(data::request::decoding_failed(read.error().message));
  return std::move(*read);
}

std::expected<std::optional<std::vector<MarketId>>, RequestError> read_global_reply(
    std::string_view body) {
  auto read = data::json::read<std::optional<GlobalResponse>>(body);
  if (!read) return std::unexpected(data::request::decoding_failed(read.error().message));
  std::optional<GlobalResponse>& response = *read;
  // A null reply, one without "global" and one without "watchlist" all end as none. A list that is
  // present but empty stays present, and the difference matters: none brings in the default
  // markets, an empty list gives a board of empty panes.
  if (!response || !response->global) return std::nullopt;
  return std::move(response->global->watchlist);
}

// GET of `url` with the identity: the whole body, or the failure (a body cut short included).
boost::asio::awaitable<std::expected<std::string, RequestError>> get_body(
    data::Url url, const data::environment::Addresses& addresses,
    const data::ClientIdentity& identity) {
  // The reply limit bounds how much is accepted. `addresses` and `identity` are references, so the
  // caller must keep both alive until this coroutine has finished.
  auto sending = data::request::send(data::Request::get(std::move(url))
                                         .with_identity(addresses, identity)
                                         .with_reply_limit(data::kMarketDataReplyLimit));
  auto reply = co_await std::move(sending);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  if (!reply->body_error.empty()) co_return std::unexpected(data::request::body_cut_off(*reply));
  co_return std::move(reply->body);
}

boost::asio::awaitable<std::expected<std::optional<std::vector<MarketId>>, RequestError>>
fetch_global(data::environment::Addresses addresses, const data::ClientIdentity& identity) {
  auto url = data::request::web_url(addresses, kMainBucketPath);
  if (!url) co_return std::unexpected(url.error());
  auto getting = get_body(std::move(*url), addresses, identity);
  auto body = co_await std::move(getting);
  if (!body) co_return std::unexpected(std::move(body.error()));
  co_return read_global_reply(*body);
}

boost::asio::awaitable<std::expected<std::pair<Dashboard, Stamp>, RequestError>> fetch_dashboard(
    data::environment::Addresses addresses, data::ClientIdentity identity) {
  auto url = data::request::web_url(addresses, bucket_path());
  if (!url) co_return std::unexpected(url.error());
  auto getting = get_body(std::move(*url), addresses, identity);
  auto body = co_await std::move(getting);
  if (!body) co_return std::unexpected(std::move(body.error()));
  auto stored = read_dashboard_reply(*body);
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  // The clock is read after the reply has been parsed, so the stamp marks the end of the load and
  // not its start.
  if (std::optional<Dashboard>& dashboard = *stored)
    co_return std::pair{std::move(*dashboard), std::chrono::steady_clock::now()};

  // Only a successful reply without a dashboard leads to the starting dashboard.
  auto global = fetch_global(std::move(addresses), identity);
  // fetch_global holds `identity` by reference; it stays valid because this coroutine's frame owns
  // it and waits here. `addresses` could be moved because nothing below uses it.
  auto watch_list = co_await std::move(global);
  if (!watch_list) co_return std::unexpected(std::move(watch_list.error()));
  Dashboard start = starting_dashboard(*watch_list);
  co_return std::pair{std::move(start), std::chrono::steady_clock::now()};
}

SaveDashboard SaveDashboard::create(const Dashboard& dashboard,
                                    const data::environment::Addresses& addresses,
                                    const data::ClientIdentity& identity) {
  Stamp stamp = std::chrono::steady_clock::now();
  return SaveDashboard{dashboard, addresses, identity, stamp};
}

nlohmann::json serialize_settings_body(const Dashboard& dashboard) {
  nlohmann::json body = nlohmann::json::object();
  body["data"] = dashboard.serialize();
  return body;
}

boost::asio::awaitable<std::expected<Stamp, RequestError>> save_dashboard(SaveDashboard save) {
  auto url = data::request::web_url(save.addresses, bucket_path("&keyPath=dashboard"));
  if (!url) co_return std::unexpected(url.error());
  // The body is built before anything is sent, so a dashboard that cannot be turned into a request
  // fails here without touching the stored one.
  auto request = data::Request::post(*url).json(serialize_settings_body(save.dashboard));
  if (!request) co_return std::unexpected(std::move(request.error()));
  // The request has its own text by now, so the copy is emptied instead of being kept in the
  // coroutine frame while the post runs. Doing this before the request is built would save an
  // empty dashboard.
  save.dashboard = Dashboard{};
  auto sending =
      data::request::send(std::move(*request).with_identity(save.addresses, save.identity));
  auto reply = co_await std::move(sending);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  // Any 2xx answer means saved; its body is not looked at.
  co_return save.stamp;
}

}  // namespace dashboard
