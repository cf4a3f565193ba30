// The users' settings buckets: kept in memory, written to a JSON file when one is given.
#pragma once

#include <expected>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace sim {

struct Buckets {
  nlohmann::json dashboard;       // null: none saved
  nlohmann::json main = nullptr;  // the whole reply of the "main" bucket
  nlohmann::json color_theme = {{"currentTheme", nullptr}};
};

class SettingsStore {
 public:
  // An empty path keeps everything in memory.
  explicit SettingsStore(std::string path = {});
  std::expected<void, std::string> load();

  Buckets& of(const std::string& username) { return users_[username]; }
  // Writes the file (a temporary beside it, renamed over it) when a path is set.
  std::expected<void, std::string> save() const;
  void clear() { users_.clear(); }

 private:
  std::string path_;
  std::map<std::string, Buckets> users_;
};

}  // namespace sim
