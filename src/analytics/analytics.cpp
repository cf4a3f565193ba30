/*
 * Builds the usage event and posts it for the given identity. send_event passes the optional
 * duration to event_body, which picks the event from it, and hands back the first error from
 * joining the URL, encoding the body or sending.
 */
#include "src/analytics/analytics.hpp"

#include "data/request.hpp"
#include "src/release/release_info.hpp"

namespace analytics {

nlohmann::json event_body(std::optional<std::uint64_t> session_duration) {
  const ReleaseInfo info = release::current();
  nlohmann::json properties = {{"os", info.os},
                               {"version", release::version_display(info.version)}};
  // Presence decides, not the value: 0 still makes a heartbeat, and 3600 gives
  // "native.desktop.heartbeat" with sessionDuration 3600.
  if (session_duration) properties["sessionDuration"] = *session_duration;
  const char* event = session_duration ? "heartbeat" : "boot";
  return {{"name", std::string("native.desktop.") + event}, {"properties", properties}};
}

// The parameters are taken by value because the coroutine may run after the caller's own objects
// are gone.
boost::asio::awaitable<std::expected<void, data::RequestError>> send_event(
    data::environment::Addresses addresses, data::ClientIdentity identity,
    std::optional<std::uint64_t> session_duration) {
  auto url = data::request::join_url(addresses.web_base, "/log/mp/event");
  if (!url) co_return std::unexpected(std::move(url.error()));
  auto request = data::Request::post(std::move(*url)).json(event_body(session_duration));
  if (!request) co_return std::unexpected(std::move(request.error()));
  auto reply = co_await data::request::send(std::move(*request).with_identity(addresses, identity));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return std::expected<void, data::RequestError>{};
}

}  // namespace analytics
