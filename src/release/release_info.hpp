#pragma once
// The running build: its version (what the server's requirements and the release check compare
// against), and the operating system and architecture words the usage events report.
#include <string>
#include <string_view>

#include "data/session/semver.hpp"

struct ReleaseInfo {
  session::semver::Version version;
  std::string os;
  std::string arch;
};

namespace release {

// The version text of the build; it always parses.
inline constexpr std::string_view kVersionText = "0.2.2";

#if defined(_WIN32)
inline constexpr std::string_view kOs = "windows";
#else
inline constexpr std::string_view kOs = "linux";
#endif
inline constexpr std::string_view kArch = "x86_64";

// Parses the version afresh on every call.
ReleaseInfo current();

// "1.2.3", with "-" and the pre-release identifiers joined by "." when there are any, then "+"
// and the build metadata joined by "." when there is any.
std::string version_display(const session::semver::Version& version);

}  // namespace release
