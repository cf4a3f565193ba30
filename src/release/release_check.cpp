/*
 * A loop awaits one check per tick; the check fetches the reply, decodes it through the JSON
 * record for the release and yields a version only when it beats the running one. The record's
 * specialization must come before the first read of that type, so the namespace closes and reopens
 * around it.
 */
#include "src/release/release_check.hpp"

#include <array>

#include "data/json.hpp"
#include "data/request.hpp"
#include "src/release/release_info.hpp"
#include "ui/coroutine_subscription.hpp"
#include "ui/runtime/asio.hpp"

namespace release {

namespace {

using session::semver::Version;

struct Reader {
  static bool read(data::json::Cursor& c, Version& out) {
    std::string_view text;
    if (!c.read_string_view(text)) return false;
    // The text is only a view, so the error below copies it into a string of its own.
    auto version = Version::parse(text);
    if (!version) return c.invalid_value("version `" + std::string(text) + "`", "a version");
    out = std::move(*version);
    return true;
  }
};

}  // namespace
}  // namespace release

template <>
struct data::json::Record<release::Release> {
  static constexpr std::string_view name = "Release";
  static constexpr std::array fields = {
      json::field<&release::Release::version, release::Reader>("version")};
};

namespace release {

std::expected<Release, data::RequestError> read_release(const std::string& body) {
  data::Reply reply;
  // The body is wrapped as a successful reply so that it takes the same decoding path as a fetched
  // one.
  reply.status = 200;
  reply.body = data::WipedString(body);
  return data::request::read_json<Release>(reply);
}

boost::asio::awaitable<std::optional<Version>> check(data::environment::Addresses addresses,
                                                     Version running) {
  auto url = data::request::join_url(addresses.web_base, "/apps/desktop/release/stable");
  if (!url) co_return std::nullopt;
  auto reply = co_await data::request::send(data::Request::get(std::move(*url)));
  if (!reply) co_return std::nullopt;
  auto release = data::request::read_json<Release>(*reply);
  // Strictly greater: with 0.2.2 running, a reply of 0.2.2 yields nothing and 0.2.3 is returned.
  if (!release || !(release->version > running)) co_return std::nullopt;
  co_return std::move(release->version);
}

namespace {

// Due at once, then on a fixed 600-second grid; a tick waits for the check it started.
boost::asio::awaitable<void> run_checks(data::environment::Addresses addresses,
                                        std::function<void(Version)> emit) {
  ui::Instant due = co_await ui::now();
  for (;;) {
    co_await ui::wait_until(due);
    if (auto found = co_await check(addresses, current().version)) emit(std::move(*found));
    // Counted from the last due time, not from now, so a check's duration never shifts the grid:
    // one due at 600 s that ends at 607 s is still followed by 1200 s.
    due += std::chrono::duration_cast<ui::Instant::duration>(kCheckPeriod);
  }
}

}  // namespace

ui::Subscription<Version> release_check(data::environment::Addresses addresses) {
  return ui::coroutine_subscription<Version>(
      0x72656c65617365,  // "release"
      [addresses = std::move(addresses)](std::function<void(Version)> emit) {
        return run_checks(addresses, std::move(emit));
      });
}

}  // namespace release
