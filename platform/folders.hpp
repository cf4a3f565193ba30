#pragma once
#include <filesystem>
#include <optional>
#include <system_error>

namespace platform {

// The user's roaming settings folder: $XDG_CONFIG_HOME, else ~/.config. None when neither can be
// determined (no HOME).
std::optional<std::filesystem::path> roaming_settings_folder();

// Makes `folder` and every missing folder above it, each readable by the user alone (0700, as the
// XDG rules ask); folders that exist keep their permissions. Fails when a part of the path is not
// a folder or cannot be made.
std::error_code create_private_folders(const std::filesystem::path& folder);

}  // namespace platform
