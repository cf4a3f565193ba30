#pragma once
// Usage events: "boot" when a signed-in session has been admitted, "heartbeat" with the running
// time after every successful hourly re-check. Nobody acts on the outcome.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/environment.hpp"
#include "data/identity.hpp"
#include "data/request_error.hpp"

namespace analytics {

// {"name": "native.desktop.<event>", "properties": {"os", ["sessionDuration",] "version"}};
// keys in ascending order. Without a duration the event is "boot", with one "heartbeat".
nlohmann::json event_body(std::optional<std::uint64_t> session_duration);

// POST {web}/log/mp/event with the body above, stamped with the identity.
boost::asio::awaitable<std::expected<void, data::RequestError>> send_event(
    data::environment::Addresses addresses, data::ClientIdentity identity,
    std::optional<std::uint64_t> session_duration);

}  // namespace analytics
