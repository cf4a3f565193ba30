#include "sim/settings_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string_view>

namespace sim {
namespace {

std::vector<StoredSession> sessions_from(const nlohmann::json& list) {
  std::vector<StoredSession> sessions;
  if (!list.is_array()) return sessions;
  for (const auto& item : list) {
    if (!item.is_object()) continue;
    StoredSession session;
    session.client_id = item.value("client_id", "");
    session.token = item.value("token", "");
    session.mfa_token = item.value("mfa_token", "");
    session.expires = item.value("expires", std::int64_t{0});
    if (!session.client_id.empty() && !session.token.empty())
      sessions.push_back(std::move(session));
  }
  return sessions;
}

nlohmann::json sessions_json(const std::vector<StoredSession>& sessions) {
  nlohmann::json list = nlohmann::json::array();
  for (const StoredSession& s : sessions)
    list.push_back({{"client_id", s.client_id},
                    {"token", s.token},
                    {"mfa_token", s.mfa_token},
                    {"expires", s.expires}});
  return list;
}

// Writes `text` to a new file `path` that only its owner may read or write.
std::expected<void, std::string> write_private(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected("cannot write " + path);
  // An older temporary may have had a wider mode.
  bool ok = ::fchmod(fd, 0600) == 0;
  while (ok && !text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    ok = n > 0;
    if (ok) text.remove_prefix(static_cast<std::size_t>(n));
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok) return std::unexpected("cannot write " + path);
  return {};
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

std::expected<void, std::string> SettingsStore::load() {
  if (path_.empty()) return {};
  std::ifstream file(path_);
  if (!file) return {};  // nothing saved yet
  auto document = nlohmann::json::parse(file, nullptr, false);
  if (document.is_discarded() || !document.is_object())
    return std::unexpected("settings file is not a JSON object: " + path_);
  for (auto& [username, value] : document.items()) {
    if (!value.is_object()) continue;
    User& user = users_[username];
    if (value.contains("dashboard")) user.buckets.dashboard = value["dashboard"];
    if (value.contains("main")) user.buckets.main = value["main"];
    if (value.contains("colorTheme")) user.buckets.color_theme = value["colorTheme"];
    if (value.contains("sessions")) user.sessions = sessions_from(value["sessions"]);
  }
  return {};
}

std::expected<void, std::string> SettingsStore::save() const {
  if (path_.empty()) return {};
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [username, user] : users_)
    document[username] = {{"dashboard", user.buckets.dashboard},
                          {"main", user.buckets.main},
                          {"colorTheme", user.buckets.color_theme},
                          {"sessions", sessions_json(user.sessions)}};
  const std::string temporary = path_ + ".tmp";
  if (auto written = write_private(temporary, document.dump(1)); !written) return written;
  if (std::rename(temporary.c_str(), path_.c_str()) != 0)
    return std::unexpected("cannot replace " + path_);
  return {};
}

}  // namespace sim
