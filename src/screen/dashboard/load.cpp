// The load task: the saved dashboard (or the starting one) and the market list.
#include "data/dashboard/remote.hpp"
#include "data/debug.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "ui/perform.hpp"

namespace dashboard {

namespace {

bool network_failure(const data::RequestError& error) {
  return std::holds_alternative<data::RequestError::NetworkUnreachable>(error.value) ||
         std::holds_alternative<data::RequestError::Timeout>(error.value);
}

boost::asio::awaitable<std::expected<LoadResult, LoadError>> load(
    data::environment::Addresses addresses, data::ClientIdentity identity) {
  auto saved = co_await fetch_dashboard(addresses, identity);
  if (!saved)
    co_return std::unexpected(
        LoadError{data::debug_string(saved.error()), network_failure(saved.error())});
  auto markets = co_await data::market::fetch_all(addresses, identity);
  if (!markets)
    co_return std::unexpected(LoadError{data::debug_string(markets.error()),
                                        network_failure(markets.error().request_error())});
  co_return LoadResult{std::move(saved->first), saved->second, std::move(*markets)};
}

}  // namespace

ui::Command<DashboardMessage> load_dashboard(const data::environment::Addresses& addresses,
                                             const data::ClientIdentity& identity,
                                             std::shared_ptr<stream::CommandSender> sender) {
  return ui::Command<DashboardMessage>::perform(
      load(addresses, identity), [sender = std::move(sender)](auto result) {
        return DashboardMessage{DashboardMessage::Loaded{std::move(result), sender}};
      });
}

}  // namespace dashboard
