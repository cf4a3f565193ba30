// Reading the permissions reply and matching the running version.
#include <algorithm>
#include <array>

#include "data/debug.hpp"
#include "data/json.hpp"
#include "data/session/permissions.hpp"

namespace session::semver {

// A requirement arrives as a JSON string and is parsed as it is read.
bool read_value(data::json::Cursor& c, VersionReq& out) {
  std::string_view text;
  if (!c.read_string_view(text)) return false;
  auto req = VersionReq::parse(text);
  // The message joins the offending text, passed through shown_prefix, with the parser's reason in
  // parentheses; out is not touched on this path.
  if (!req)
    return c.invalid_value(
        "requirement `" + std::string(data::shown_prefix(text)) + "` (" + req.error() + ")",
        "a version requirement");
  out = std::move(*req);
  return true;
}

}  // namespace session::semver

namespace data::json {

template <>
struct Record<session::Features> {
  static constexpr std::string_view name = "Features";
  // A missing run leaves the vector empty, so the reply still reads well and the refusal comes
  // later, from admits.
  static constexpr std::array fields = {optional_field<&session::Features::run>("run")};
};

template <>
struct Record<session::Permissions> {
  static constexpr std::string_view name = "Permissions";
  static constexpr std::array fields = {
      optional_field<&session::Permissions::features>("features")};
};

}  // namespace data::json

namespace session {

std::expected<Permissions, std::string> read_permissions(std::string_view json) {
  auto permissions = data::json::read<Permissions>(json);
  if (!permissions) return std::unexpected(std::move(permissions.error().message));
  return std::move(*permissions);
}

// One matching requirement is enough, while the comparators inside a single requirement must all
// hold. With run ["^0.3", ">=0.2.0, <0.3"], version 0.2.2 fails the first and meets the second, so
// it is admitted. An empty run gives false.
bool admits(const Permissions& permissions, const semver::Version& version) {
  const auto& run = permissions.features.run;
  return std::any_of(run.begin(), run.end(),
                     [&](const semver::VersionReq& req) { return req.matches(version); });
}

}  // namespace session
