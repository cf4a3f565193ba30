#pragma once
#include <filesystem>
#include <optional>

namespace platform {

// The user's roaming settings folder: $XDG_CONFIG_HOME, else ~/.config. None when neither can be
// determined (no HOME).
std::optional<std::filesystem::path> roaming_settings_folder();

}  // namespace platform
