// The permissions request.
#include "data/session/permissions.hpp"

#include "data/identity.hpp"
#include "data/request.hpp"

namespace session {

// While the request runs the Token lives inside identity, and it is moved back out only on the
// last line, so each earlier co_return lets it be destroyed with the locals.
boost::asio::awaitable<std::expected<Token, PermissionError>> fetch_permissions(
    data::environment::Addresses addresses, Token token) {
  const auto failed = [](data::RequestError e) {
    return std::unexpected(PermissionError{PermissionError::RequestFailed{std::move(e)}});
  };
  // Parsed once, on the first call, and dereferenced without a check: kApplicationVersion must
  // stay a full major.minor.patch text, since "0.2" would not parse.
  static const semver::Version kRunning = *semver::Version::parse(kApplicationVersion);

  auto url = data::request::web_url(addresses, "/desktop/permissions");
  if (!url) co_return failed(std::move(url.error()));
  data::ClientIdentity identity{std::string(kApplicationName), std::string(kApplicationVersion),
                                std::move(token)};
  data::Request request = data::Request::get(std::move(*url)).with_identity(addresses, identity);

  auto reply = co_await data::request::send(std::move(request));
  if (!reply) co_return failed(std::move(reply.error()));
  if (!reply->body_error.empty()) co_return failed(data::request::body_cut_off(*reply));
  auto permissions = read_permissions(reply->body);
  if (!permissions) co_return failed(data::request::decoding_failed(permissions.error()));
  // An empty list of requirements ends here too, with the same refusal as a list in which none
  // matches.
  if (!admits(*permissions, kRunning))
    co_return std::unexpected(PermissionError{PermissionError::VersionNotAllowed{}});
  co_return std::move(identity.token);
}

// Holds no timer of its own; the pace of the re-checks is up to the caller.
boost::asio::awaitable<std::expected<Token, PermissionError>> recheck_permissions(
    data::environment::Addresses addresses, Token token) {
  co_return co_await fetch_permissions(std::move(addresses), std::move(token));
}

}  // namespace session
