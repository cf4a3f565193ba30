// What the service keeps per user: the settings buckets, the signed-in sessions and, for an
// account made with "Create Account", the account itself. Kept in memory, and written to a JSON
// file when one is given; the file holds session secrets and password hashes, so only its owner
// may read it.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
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

// An account made with "Create Account", as the file keeps it: the password only as its salted
// hash (PBKDF2-HMAC-SHA256 with the given work factor).
struct StoredAccount {
  std::uint64_t id = 0;
  std::string email;
  std::vector<unsigned char> salt;
  std::vector<unsigned char> hash;
  std::uint32_t iterations = 0;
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
  std::optional<StoredAccount>& account_of(const std::string& username) {
    return users_[username].account;
  }
  // Calls `take(username, account)` for every account the file keeps.
  template <typename Take>
  void each_account(Take take) const {
    for (const auto& [username, user] : users_)
      if (user.account) take(username, *user.account);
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
    std::optional<StoredAccount> account;
    nlohmann::json unreadable_account;  // written back as it was read: nothing is lost
  };
  std::string path_;
  std::map<std::string, User> users_;
};

}  // namespace sim
