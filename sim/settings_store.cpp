/*
 * Keeps per-user settings, sessions and accounts in a map and moves them to and from one JSON
 * object keyed by username. load() fills the map through the `_from` helpers, and save() turns it
 * back into JSON through their `_json` counterparts, so a field added to one side needs the other
 * too. save() writes a private temporary file and renames it over the old one. An account record
 * that cannot be used is held as raw JSON and written back unchanged. With an empty path, both
 * calls succeed without touching a file.
 */
#include "sim/settings_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>

namespace sim {
namespace {

// Entries that are not objects, or that lack a client id or token, are passed over without failing
// the load. A missing `expires` becomes 0, which Service::restore_sessions() treats as long past.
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

std::string hex_of(const std::vector<unsigned char>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * bytes.size());
  for (unsigned char b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// Reverses hex_of(): `a7` gives 10 << 4 | 7 = 167. An odd length or any character outside 0-9 and
// a-f, capitals included, gives none.
std::optional<std::vector<unsigned char>> bytes_of_hex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<unsigned char> out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<unsigned char>(high << 4 | low));
  }
  return out;
}

// Written with each account and compared on load, so a hash made by another method is never taken
// for this one.
constexpr std::string_view kPasswordKdf = "pbkdf2-sha256";

// None for a record this service cannot use (another hash, a field missing or malformed).
std::optional<StoredAccount> account_from(const nlohmann::json& item) {
  if (!item.is_object() || !item.contains("password")) return std::nullopt;
  const nlohmann::json& password = item["password"];
  if (!password.is_object() || password.value("kdf", "") != kPasswordKdf) return std::nullopt;
  // The number checks come before the conversions because get() would narrow silently: 4294967296
  // iterations would become 0. Negative and fractional numbers are refused as well.
  const auto id = item.find("id");
  const auto iterations = password.find("iterations");
  if (id == item.end() || !id->is_number_unsigned() || iterations == password.end() ||
      !iterations->is_number_unsigned() || *iterations > UINT32_MAX)
    return std::nullopt;
  auto salt = bytes_of_hex(password.value("salt", ""));
  auto hash = bytes_of_hex(password.value("hash", ""));
  if (!salt || !hash) return std::nullopt;
  StoredAccount account;
  account.id = id->get<std::uint64_t>();
  account.email = item.value("email", "");
  account.salt = std::move(*salt);
  account.hash = std::move(*hash);
  account.iterations = iterations->get<std::uint32_t>();
  return account;
}

nlohmann::json account_json(const StoredAccount& account) {
  return {{"id", account.id},
          {"email", account.email},
          {"password",
           {{"kdf", kPasswordKdf},
            {"iterations", account.iterations},
            {"salt", hex_of(account.salt)},
            {"hash", hex_of(account.hash)}}}};
}

// Writes `text` to a new file `path` that only its owner may read or write.
std::expected<void, std::string> write_private(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected("cannot write " + path);
  // An older temporary may have had a wider mode.
  bool ok = ::fchmod(fd, 0600) == 0;
  // write() may take only part of the text, so the loop drops what was written and goes on: if
  // 4096 of 10000 bytes are taken, 5904 remain. A result of 0 or less ends the loop as a failure.
  while (ok && !text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    ok = n > 0;
    if (ok) text.remove_prefix(static_cast<std::size_t>(n));
  }
  // close() stands on the left so that it runs even after a failed write; its own result counts
  // because some write errors show up only there.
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
  // Parsing without exceptions marks bad input as discarded. An empty file fails here too, unlike
  // a missing one, and users_ has not been touched yet.
  auto document = nlohmann::json::parse(file, nullptr, false);
  if (document.is_discarded() || !document.is_object())
    return std::unexpected("settings file is not a JSON object: " + path_);
  for (auto& [username, value] : document.items()) {
    if (!value.is_object()) continue;
    User& user = users_[username];
    // A bucket the file does not name keeps its default from Buckets.
    if (value.contains("dashboard")) user.buckets.dashboard = value["dashboard"];
    if (value.contains("main")) user.buckets.main = value["main"];
    if (value.contains("colorTheme")) user.buckets.color_theme = value["colorTheme"];
    if (value.contains("sessions")) user.sessions = sessions_from(value["sessions"]);
    if (value.contains("account")) {
      user.account = account_from(value["account"]);
      if (!user.account) {
        // Kept apart from `account`, so each_account() does not offer it for sign-in while save()
        // can still write it back.
        user.unreadable_account = value["account"];
        std::fprintf(stderr, "vantorra-sim: the kept account %s cannot be read\n",
                     username.c_str());
      }
    }
  }
  return {};
}

std::expected<void, std::string> SettingsStore::save() const {
  if (path_.empty()) return {};
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [username, user] : users_) {
    nlohmann::json& entry = document[username];
    entry = {{"dashboard", user.buckets.dashboard},
             {"main", user.buckets.main},
             {"colorTheme", user.buckets.color_theme},
             {"sessions", sessions_json(user.sessions)}};
    // A usable account takes precedence, so making a new account under the same username replaces
    // the unreadable record at the next save.
    if (user.account)
      entry["account"] = account_json(*user.account);
    else if (!user.unreadable_account.is_null())
      entry["account"] = user.unreadable_account;
  }
  // Placed beside the target because rename() cannot cross file systems. The rename swaps the file
  // in one step, so a reader sees either the old or the new content, and a failed write leaves the
  // old file in place.
  const std::string temporary = path_ + ".tmp";
  if (auto written = write_private(temporary, document.dump(1)); !written) return written;
  if (std::rename(temporary.c_str(), path_.c_str()) != 0)
    return std::unexpected("cannot replace " + path_);
  return {};
}

}  // namespace sim
