// The service's state and the dispatch of every HTTP request (the stream has its own session).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/accounts.hpp"
#include "sim/faults.hpp"
#include "sim/http_types.hpp"
#include "sim/options.hpp"
#include "sim/records.hpp"
#include "sim/settings_store.hpp"
#include "sim/universe.hpp"

namespace sim {

// What the stream-access request hands out; the stream admits the holder (and nothing else).
struct StreamGrant {
  std::string token;
  std::string nonce;
  std::int64_t expires = 0;
};

// What the stream sessions have written so far, over all sessions. Sessions and the control
// endpoints run on the one main thread, so plain counters do.
struct StreamStats {
  std::uint64_t market_frames = 0;  // binary frames carrying market data
  std::uint64_t other_frames =
      0;  // authentication and (un)subscription answers; heartbeats not counted
  std::uint64_t skipped_frames = 0;   // market frames left out because a reader fell behind
  std::uint64_t injected_frames = 0;  // frames sent by the fault switches
  std::uint64_t stalled_readers = 0;  // connections ended because their reader stopped reading
};

class Service {
 public:
  explicit Service(Options options);

  // Sets up the demo account (and its security key file) once the listening address is known.
  std::expected<void, std::string> start(std::string web_base);

  HttpResponse handle(const HttpRequest& request);

  const Options& options() const { return options_; }
  const std::string& web_base() const { return web_base_; }
  Universe& universe() { return universe_; }
  // The markets move on the stream's thread; everything else reads them under this lock.
  std::mutex& universe_mutex() { return universe_mutex_; }
  Accounts& accounts() { return accounts_; }
  // Makes an account as "Create Account" does, kept in the settings file from now on.
  Account& create_account(std::string username, std::string email, std::string_view password);
  SettingsStore& settings() { return settings_; }
  Faults& faults() { return faults_; }
  StreamStats& stream_stats() { return stream_stats_; }
  std::vector<std::string>& run_requirements() { return run_requirements_; }
  std::string& release_version() { return release_version_; }
  const std::string& security_key_file() const { return security_key_file_; }

  StreamGrant issue_grant();
  // Authentication status for the stream: 1 admitted, 4 expired, 2 unknown grant (or one
  // already redeemed: each grant admits one connection).
  int redeem_grant(const std::string& token, const std::string& nonce);

  void record_request(const HttpRequest& request);
  // A usage event as it came (`body` is JSON), and whether a session sent it.
  void record_event(const HttpRequest& request, bool signed_in);
  void record_crash_report(const HttpRequest& request);
  const Records& requests() const { return requests_; }
  const Records& events() const { return events_; }
  const Records& crash_reports() const { return crash_reports_; }
  void reset_records();

  // A target the last redirect hop sends the client to; it is served without route faults once.
  std::string bypass_target;
  // Counted up by POST /_sim/drop-streams: stream connections opened before end at the next tick
  // the stream sends (none while it is paused), without a closing handshake, as when the network
  // goes away.
  std::uint64_t stream_cuts = 0;

  static std::int64_t now_seconds();
  static std::int64_t now_nanoseconds();

 private:
  // The accounts made with "Create Account" and the complete sessions of the known accounts,
  // from the settings file and into it, so that a restart forgets no account and signs nobody
  // out.
  void restore_accounts();
  void restore_sessions();
  std::expected<void, std::string> keep_accounts_and_sessions();

  Options options_;
  std::string web_base_;
  Universe universe_;
  std::mutex universe_mutex_;
  Accounts accounts_;
  SettingsStore settings_;
  Faults faults_;
  StreamStats stream_stats_;
  std::vector<std::string> run_requirements_;
  std::string release_version_;
  std::string security_key_file_;
  std::map<std::string, StreamGrant> grants_;
  // The latest of each, bounded by count and by bytes (the oldest go first).
  Records requests_{2000, 16 << 20};
  Records events_{2000, 4 << 20};
  Records crash_reports_{2000, 1 << 20};
};

// Endpoint groups; each answers nullopt for paths that are not its own.
std::optional<HttpResponse> handle_web(Service& service, const HttpRequest& request);
std::optional<HttpResponse> handle_control(Service& service, const HttpRequest& request);

}  // namespace sim
