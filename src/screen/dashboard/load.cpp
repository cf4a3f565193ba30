// The load task: the market list with its ranking and the saved dashboard (or the starting one),
// requested together; the first failure ends the load.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "data/dashboard/remote.hpp"
#include "data/debug.hpp"
#include "src/screen/dashboard/screen.hpp"
#include "ui/perform.hpp"

// g++ 12 pairs asio's coroutine-frame allocation with the wrong deallocation when it inlines a
// co_spawn of an awaitable; the pairing is right (asio's own operator new and delete).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace dashboard {

namespace {

using Loaded = std::expected<LoadedDashboard, LoadError>;
namespace asio = boost::asio;

// The first side to fail cancels the other.
struct CancelOnFailure {
  template <class Result>
  asio::cancellation_type_t operator()(const std::exception_ptr& e, const Result& result) const {
    return (e || !result) ? asio::cancellation_type::all : asio::cancellation_type::none;
  }
};

asio::awaitable<Loaded> load(data::environment::Addresses addresses, data::ClientIdentity identity,
                             std::shared_ptr<stream::CommandSender> sender) {
  auto executor = co_await asio::this_coro::executor;
  auto markets =
      asio::co_spawn(executor, data::market::fetch_all(addresses, identity), asio::deferred);
  auto saved = asio::co_spawn(executor, fetch_dashboard(addresses, identity), asio::deferred);
  auto group = asio::experimental::make_parallel_group(std::move(markets), std::move(saved));
  auto [order, market_error, market_result, saved_error, saved_result] =
      co_await group.async_wait(CancelOnFailure{}, asio::use_awaitable);
  // The side that finished first decides; a side abandoned after its failure reports only that.
  const auto network_lost = [] {
    return data::FetchError::request_failed(
        data::RequestError{data::RequestError::NetworkUnreachable{}});
  };
  for (const std::size_t index : order) {
    if (index == 0 && market_error)
      co_return std::unexpected(LoadError{LoadError::Side::Market, network_lost()});
    if (index == 0 && !market_result)
      co_return std::unexpected(LoadError{LoadError::Side::Market, market_result.error()});
    if (index == 1 && saved_error)
      co_return std::unexpected(LoadError{LoadError::Side::Dashboard, network_lost()});
    if (index == 1 && !saved_result)
      co_return std::unexpected(LoadError{LoadError::Side::Dashboard,
                                          data::FetchError::request_failed(saved_result.error())});
  }
  co_return LoadedDashboard{std::move(sender), std::move(*market_result),
                            std::move(saved_result->first), saved_result->second};
}

}  // namespace

bool LoadError::network() const {
  const auto& request = error.request_error();
  const auto* decoding = request.get<data::RequestError::DecodingFailed>();
  return request.is<data::RequestError::NetworkUnreachable>() ||
         request.is<data::RequestError::Timeout>() || (decoding && decoding->cut_off);
}

void debug(data::DebugWriter& w, const LoadError& error) {
  w.tuple(error.side == LoadError::Side::Market ? "Market" : "Dashboard")
      .field(error.error)
      .finish();
}

ui::Command<DashboardMessage> load_dashboard(const data::environment::Addresses& addresses,
                                             const data::ClientIdentity& identity,
                                             std::shared_ptr<stream::CommandSender> sender) {
  return ui::Command<DashboardMessage>::perform(
      load(addresses, identity, std::move(sender)),
      [](Loaded result) { return DashboardMessage{DashboardMessage::Loaded{std::move(result)}}; });
}

}  // namespace dashboard
