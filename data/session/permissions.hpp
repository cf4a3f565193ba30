#pragma once
// The permissions check: the web service lists the version requirements of the clients it still
// admits, and the running version must meet at least one of them.
#include <boost/asio/awaitable.hpp>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "data/environment.hpp"
#include "data/session/errors.hpp"
#include "data/session/semver.hpp"
#include "data/session/token.hpp"

namespace session {

struct Features {
  std::vector<semver::VersionReq> run;  // missing = empty
};

struct Permissions {
  Features features;  // missing = no requirements
};

// The name and version the check presents, and the version it tests.
inline constexpr std::string_view kApplicationName = "VantorraDesktop";
inline constexpr std::string_view kApplicationVersion = "0.2.2";

// Reads the reply: {"features": {"run": ["^0.2", ...]}}, either record also as an array of at
// most one element. A requirement that does not parse makes the whole reply unreadable.
std::expected<Permissions, std::string> read_permissions(std::string_view json);

// Whether some requirement admits the version (none given: not admitted).
bool admits(const Permissions& permissions, const semver::Version& version);

// GET {web}/desktop/permissions stamped with the Token. The Token comes back when the running
// version is admitted; on any error it is dropped (and so wiped).
boost::asio::awaitable<std::expected<Token, PermissionError>> fetch_permissions(
    data::environment::Addresses addresses, Token token);

// The hourly re-check: the same request and result.
boost::asio::awaitable<std::expected<Token, PermissionError>> recheck_permissions(
    data::environment::Addresses addresses, Token token);

}  // namespace session
