#include "sim/settings_store.hpp"

#include <cstdio>
#include <fstream>

namespace sim {

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

std::expected<void, std::string> SettingsStore::load() {
  if (path_.empty()) return {};
  std::ifstream file(path_);
  if (!file) return {};  // nothing saved yet
  auto document = nlohmann::json::parse(file, nullptr, false);
  if (document.is_discarded() || !document.is_object())
    return std::unexpected("settings file is not a JSON object: " + path_);
  for (auto& [user, value] : document.items()) {
    if (!value.is_object()) continue;
    Buckets& buckets = users_[user];
    if (value.contains("dashboard")) buckets.dashboard = value["dashboard"];
    if (value.contains("main")) buckets.main = value["main"];
    if (value.contains("colorTheme")) buckets.color_theme = value["colorTheme"];
  }
  return {};
}

std::expected<void, std::string> SettingsStore::save() const {
  if (path_.empty()) return {};
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [user, buckets] : users_)
    document[user] = {{"dashboard", buckets.dashboard},
                      {"main", buckets.main},
                      {"colorTheme", buckets.color_theme}};
  const std::string temporary = path_ + ".tmp";
  {
    std::ofstream file(temporary, std::ios::trunc);
    file << document.dump(1);
    file.flush();
    if (!file) return std::unexpected("cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), path_.c_str()) != 0)
    return std::unexpected("cannot replace " + path_);
  return {};
}

}  // namespace sim
