#pragma once
// Loading the saved dashboard from the user-settings service and saving it back.
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "data/dashboard/dashboard.hpp"
#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/request_error.hpp"

namespace dashboard {

// The settings bucket that holds the dashboard under the key "dashboard".
inline constexpr std::string_view DASHBOARD_BUCKET = "native";

// A reading of the monotonic clock; compared only with other stamps.
using Stamp = std::chrono::steady_clock::time_point;

// The stored dashboard, or the starting dashboard when the account has none, with the stamp
// taken when it was loaded. Nothing is written.
boost::asio::awaitable<std::expected<std::pair<Dashboard, Stamp>, data::RequestError>>
fetch_dashboard(data::environment::Addresses addresses, data::ClientIdentity identity);

// The account's watch list from the account-wide settings; none when it has none.
boost::asio::awaitable<std::expected<std::optional<std::vector<MarketId>>, data::RequestError>>
fetch_global(data::environment::Addresses addresses, const data::ClientIdentity& identity);

// One pending save: a copy of the dashboard, the addresses and the identity, and the stamp of the
// moment the save was asked for, so that an edit made while it runs is saved again afterwards.
struct SaveDashboard {
  Dashboard dashboard;
  data::environment::Addresses addresses;
  data::ClientIdentity identity;
  Stamp stamp;

  // Takes the stamp first, then the copies.
  static SaveDashboard create(const Dashboard& dashboard,
                              const data::environment::Addresses& addresses,
                              const data::ClientIdentity& identity);
};

// Posts the whole dashboard; the save's stamp on success.
boost::asio::awaitable<std::expected<Stamp, data::RequestError>> save_dashboard(SaveDashboard save);

// The body of a save: {"data": the dashboard}.
nlohmann::json serialize_settings_body(const Dashboard& dashboard);

// The replies of the two bucket reads, as text.
std::expected<std::optional<Dashboard>, data::RequestError> read_dashboard_reply(
    std::string_view body);
std::expected<std::optional<std::vector<MarketId>>, data::RequestError> read_global_reply(
    std::string_view body);

}  // namespace dashboard
