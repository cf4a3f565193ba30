// What the service keeps per user: the settings buckets and the signed-in sessions. Kept in
// memory, and written to a JSON file when one is given; the file holds session secrets, so only
// its owner may read it.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sim {

struct Buckets {
  nlohmann::json dashboard;       // null: none saved
  nlohmann::json main = nullptr;  // the whole reply of the "main" bucket
  nlohmann::json color_theme = {{"currentTheme", nullptr}};
};

// A complete session as the file keeps it, so that a restart signs nobody out.
struct StoredSession {
  std::string client_id;
  std::string token;
  std::string mfa_token;
  std::int64_t expires = 0;
};

class SettingsStore {
 public:
  // An empty path keeps everything in memory.
  explicit SettingsStore(std::string path = {});
  std::expected<void, std::string> load();

  Buckets& of(const std::string& username) { return users_[username].buckets; }
  std::vector<StoredSession>& sessions_of(const std::string& username) {
    return users_[username].sessions;
  }
  // Drops the sessions of users not named in `keep` (accounts that are gone).
  template <typename Keep>
  void keep_sessions_of(Keep keep) {
    for (auto& [username, user] : users_)
      if (!keep(username)) user.sessions.clear();
  }
  // Writes the file (a temporary beside it, readable by its owner only, renamed over it) when a
  // path is set.
  std::expected<void, std::string> save() const;
  void clear() { users_.clear(); }

 private:
  struct User {
    Buckets buckets;
    std::vector<StoredSession> sessions;
  };
  std::string path_;
  std::map<std::string, User> users_;
};

}  // namespace sim
