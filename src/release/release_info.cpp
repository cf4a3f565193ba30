/*
 * Turns the build's constants into a parsed version with its platform words, and formats a version
 * as text.
 */
#include "src/release/release_info.hpp"

#include <fmt/format.h>

#include <cstdlib>

ReleaseInfo release::current() {
  auto version = session::semver::Version::parse(kVersionText);
  // A constant of the build: failing here means the build itself is broken.
  if (!version) std::abort();
  return ReleaseInfo{std::move(*version), std::string(kOs), std::string(kArch)};
}

std::string release::version_display(const session::semver::Version& v) {
  std::string text = fmt::format("{}.{}.{}", v.major, v.minor, v.patch);
  auto append = [&text](const char* lead, const std::vector<std::string>& ids) {
    // The lead goes before the first identifier only, so an empty list adds nothing: pre-release
    // "rc", "1" gives "-rc.1".
    for (std::size_t i = 0; i < ids.size(); ++i) text.append(i == 0 ? lead : ".").append(ids[i]);
  };
  append("-", v.pre.identifiers);
  append("+", v.build);
  return text;
}
