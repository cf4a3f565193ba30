#pragma once
// The release check: while the dashboard is loaded, ask the web site for the latest stable
// release at once and then every 600 seconds, and yield it when it is newer than the running
// build. Every failure is silent and waits for the next tick.
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "data/environment.hpp"
#include "data/request_error.hpp"
#include "data/session/semver.hpp"
#include "ui/subscription.hpp"

namespace release {

inline constexpr std::chrono::seconds kCheckPeriod{600};

// The reply: {"version": "0.2.3"} or ["0.2.3"]; a text that is not a semantic version makes the
// reply unreadable.
struct Release {
  session::semver::Version version;
};
std::expected<Release, data::RequestError> read_release(const std::string& body);

// One check: GET {web}/apps/desktop/release/stable with the default headers only. The found
// version when it is greater than `running`; none when it is not or on any failure.
boost::asio::awaitable<std::optional<session::semver::Version>> check(
    data::environment::Addresses addresses, session::semver::Version running);

// The recipe: a fixed identity, so at most one runs whatever the addresses.
ui::Subscription<session::semver::Version> release_check(data::environment::Addresses addresses);

}  // namespace release
