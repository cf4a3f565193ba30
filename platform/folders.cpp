/*
 * Finds the user's settings folder from the environment or the password database, and creates
 * folder chains level by level.
 */
#include "platform/folders.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

std::optional<std::filesystem::path> roaming_settings_folder() {
  // The XDG rules ignore a relative $XDG_CONFIG_HOME.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return std::filesystem::path(config);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    // An unset or empty HOME falls back to the password database entry of the real user.
    const passwd* entry = getpwuid(getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] == '\0') return std::nullopt;
  return std::filesystem::path(home) / ".config";
}

std::error_code create_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const auto& part : folder) {
    prefix /= part;
    // For "/home/u/.config" this tries "/", "/home", "/home/u" and then the whole path; levels
    // that exist answer EEXIST and are passed over.
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
      return std::error_code(errno, std::generic_category());
  }
  // EEXIST also answers for a file of that name.
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec) && !ec)
    ec = std::make_error_code(std::errc::not_a_directory);
  return ec;
}

}  // namespace platform
