/*
 * Holds the service's state and answers each HTTP request: control paths go straight to their
 * handler, while others are recorded, matched against the fault rules, answered by a fault, a web
 * handler or the market API, and then given the fault's headers and delivery. start() has to come
 * before handle(), since it loads the settings, sets up the demo account and brings back kept
 * accounts, then their sessions. When accounts_ reports a completion, handle() copies accounts and
 * sessions into settings_ and saves them. Stream grants live only in memory. The stream's thread
 * moves the markets, so API calls read them under universe_mutex_.
 */
#include "sim/service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "sim/rest_api.hpp"
#include "sim/totp.hpp"

namespace sim {
namespace {

constexpr std::int64_t kGrantSeconds = 300;
// Sessions kept over restarts per account, the latest to expire (the latest opened) first.
constexpr std::size_t kKeptSessions = 32;
// About what a kept entry and each of its JSON values cost besides their text.
constexpr std::size_t kEntryBytes = 256;
constexpr std::size_t kValueBytes = 64;

// Escapes a whole request target so that it fits in one query parameter. Slashes stay readable,
// but `?`, `=` and `&` must be escaped or they would end the parameter: `/v2/a?b=1` becomes
// `/v2/a%3Fb%3D1`.
std::string url_encode(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/')
      out.push_back(static_cast<char>(c));
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

}  // namespace

// `options` is moved from first, so the later initializers read `options_`; this relies on
// options_ being declared before the members built from it.
Service::Service(Options options)
    : options_(std::move(options)),
      universe_(options_.seed, now_nanoseconds(), static_cast<std::size_t>(options_.markets)),
      settings_(options_.settings_file),
      release_version_(options_.release_version) {
  run_requirements_ = {"^0.2"};
  faults_.refuse_version = options_.refuse_version;
}

std::expected<void, std::string> Service::start(std::string web_base) {
  web_base_ = std::move(web_base);
  if (auto loaded = settings_.load(); !loaded) return loaded;
  if (!options_.fault_json.empty()) {
    auto json = nlohmann::json::parse(options_.fault_json, nullptr, false);
    if (json.is_discarded()) return std::unexpected("--fault: not JSON");
    auto faults = faults_from_json(json);
    if (!faults) return std::unexpected(faults.error());
    faults_ = std::move(*faults);
    // The parsed faults replaced the whole object, including the flag set in the constructor, so
    // the command-line choice is merged in again.
    faults_.refuse_version = faults_.refuse_version || options_.refuse_version;
  }

  Account& demo =
      accounts_.add(options_.username, options_.username + "@example.invalid", options_.password);
  const bool code = options_.demo_mfa == DemoMfa::Code || options_.demo_mfa == DemoMfa::Both;
  const bool key = options_.demo_mfa == DemoMfa::SecurityKey || options_.demo_mfa == DemoMfa::Both;
  if (code) {
    auto secret = decode_base32(options_.totp_secret);
    if (!secret) return std::unexpected("--totp-secret is not base32");
    demo.totp_secret = std::move(*secret);
  }
  if (code || key) demo.recovery_codes.push_back(options_.recovery_code);
  // A given key file is loaded even when the demo account uses no security key: a bad file still
  // stops the start, and its path is still reported by security_key_file(). The other branch is
  // reached only when a key is wanted and no file was named.
  if (key || !options_.security_key_file.empty()) {
    if (!options_.security_key_file.empty()) {
      security_key_file_ = options_.security_key_file;
      auto loaded = load_security_key(security_key_file_);
      if (!loaded) return std::unexpected(loaded.error());
      if (key) demo.security_key = std::move(*loaded);
    } else {
      // The process id in the directory name keeps simulators running side by side from
      // overwriting each other's key.
      const auto dir =
          std::filesystem::temp_directory_path() / fmt::format("vantorra-sim-{}", ::getpid());
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      security_key_file_ = (dir / "security-key.pem").string();
      auto created = create_security_key(security_key_file_);
      if (!created) return std::unexpected(created.error());
      demo.security_key = std::move(*created);
    }
  }
  // Accounts come before sessions, because restore_sessions() drops the sessions of every username
  // that accounts_ does not know yet.
  restore_accounts();
  restore_sessions();
  return {};
}

// An account that is refused here stays in settings_, so the next save still writes it to the
// file.
void Service::restore_accounts() {
  settings_.each_account([&](const std::string& username, const StoredAccount& stored) {
    if (!accounts_.restore(stored.id, username, stored.email,
                           {stored.salt, stored.hash, stored.iterations}))
      std::fprintf(stderr, "vantorra-sim: the kept account %s is not taken back\n",
                   username.c_str());
  });
}

Account& Service::create_account(std::string username, std::string email,
                                 std::string_view password) {
  Account& account = accounts_.add(std::move(username), std::move(email), password,
                                   Accounts::kKeptPasswordIterations);
  // This mark is what makes keep_accounts_and_sessions() store the account. Nothing is written
  // here; the save comes from handle() once accounts_ reports a completion.
  account.created = true;
  return account;
}

void Service::restore_sessions() {
  const auto now = now_seconds();
  settings_.keep_sessions_of(
      [&](const std::string& username) { return accounts_.find(username) != nullptr; });
  for (const Account& account : accounts_.all()) {
    for (const StoredSession& stored : settings_.sessions_of(account.username)) {
      // The second named by `expires` already counts as over. Skipped sessions stay in settings_
      // until the next save rebuilds the list.
      if (now >= stored.expires) continue;
      Session session;
      session.client_id = stored.client_id;
      session.account_id = account.id;
      session.token = stored.token;
      session.mfa_token = stored.mfa_token;
      session.expires = stored.expires;
      accounts_.restore_session(std::move(session));
    }
  }
}

// Rebuilds each known account's stored sessions from the live ones, then writes the file. Accounts
// without the `created` mark, such as the demo account, get no account record here, only sessions.
std::expected<void, std::string> Service::keep_accounts_and_sessions() {
  const auto now = now_seconds();
  for (const Account& account : accounts_.all()) {
    if (account.created)
      settings_.account_of(account.username) =
          StoredAccount{account.id, account.email, account.password.salt, account.password.hash,
                        account.password.iterations};
    auto sessions = accounts_.complete_sessions(account.id, now);
    // Sorting has to precede the cut so that the sessions with the most time left survive: of 40,
    // the 8 that expire first are left out of the file. The list holds pointers, so shortening it
    // ends no live session.
    std::sort(sessions.begin(), sessions.end(),
              [](const Session* a, const Session* b) { return a->expires > b->expires; });
    if (sessions.size() > kKeptSessions) sessions.resize(kKeptSessions);
    auto& stored = settings_.sessions_of(account.username);
    // Cleared even when no session is left, so that a signed-out session does not come back after
    // a restart.
    stored.clear();
    for (const Session* session : sessions)
      stored.push_back({session->client_id, session->token, session->mfa_token, session->expires});
  }
  return settings_.save();
}

// Wall-clock time rather than a steady clock, because session expiry times are written to the file
// and compared again by a later process.
std::int64_t Service::now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t Service::now_nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

StreamGrant Service::issue_grant() {
  // Expired grants are kept for another 300 seconds so that redeem_grant() can still answer
  // "expired" rather than "unknown". A grant issued at 1000 expires at 1300 and is swept by the
  // first issue after 1600.
  std::erase_if(grants_, [now = now_seconds()](const auto& item) {
    return item.second.expires + kGrantSeconds < now;
  });
  StreamGrant grant{random_hex(24), random_hex(12), now_seconds() + kGrantSeconds};
  grants_[grant.token] = grant;
  return grant;
}

// A wrong nonce gives the same answer as an unknown token and leaves the grant unspent. An expired
// grant is removed too, so asking again turns 4 into 2.
int Service::redeem_grant(const std::string& token, const std::string& nonce) {
  auto it = grants_.find(token);
  if (it == grants_.end() || it->second.nonce != nonce) return 2;
  // Spent on its first use: a grant seen by someone else admits nobody a second time.
  const bool expired = now_seconds() > it->second.expires;
  grants_.erase(it);
  return expired ? 4 : 1;
}

void Service::record_request(const HttpRequest& request) {
  // An estimate of memory use for the byte limit of Records, not an exact size. Each header adds
  // its text plus three JSON values: the pair's array and its two strings.
  std::size_t bytes =
      kEntryBytes + request.method.size() + request.target.size() + request.body.size();
  nlohmann::json headers = nlohmann::json::array();
  for (const auto& [name, value] : request.headers) {
    headers.push_back({name, value});
    bytes += name.size() + value.size() + 3 * kValueBytes;
  }
  requests_.push({{"method", request.method},
                  {"target", request.target},
                  {"headers", std::move(headers)},
                  {"body", request.body}},
                 bytes);
}

void Service::record_event(const HttpRequest& request, bool signed_in) {
  // Kept as text: read back as JSON only when asked for, so nesting cannot multiply its size.
  events_.push({{"signed_in", signed_in}, {"body", request.body}},
               kEntryBytes + request.body.size());
}

// Only the body's size is kept, so the body does not count towards the byte limit.
void Service::record_crash_report(const HttpRequest& request) {
  const std::string content_type(request.header("Content-Type").value_or(""));
  const std::size_t bytes = kEntryBytes + request.target.size() + content_type.size();
  crash_reports_.push(
      {{"target", request.target}, {"content_type", content_type}, {"size", request.body.size()}},
      bytes);
}

void Service::reset_records() {
  requests_.clear();
  events_.clear();
  crash_reports_.clear();
}

HttpResponse Service::handle(const HttpRequest& request) {
  if (request.path().starts_with("/_sim/")) {
    if (auto reply = handle_control(*this, request)) return std::move(*reply);
    return HttpResponse::json(404, R"({"error":"no such control endpoint"})");
  }
  record_request(request);

  // Points into faults_.routes and is read again after the dispatch, so that list must not change
  // in between. The first matching route wins, and a match uses up one of its `times` even if a
  // later step fails.
  const RouteFault* fault = nullptr;
  if (!bypass_target.empty() && bypass_target == request.target) {
    bypass_target.clear();
  } else {
    for (RouteFault& route : faults_.routes) {
      if (!route.matches(request)) continue;
      if (route.times > 0) --route.times;
      fault = &route;
      break;
    }
  }

  HttpResponse reply;
  if (fault && fault->redirect_hops > 0) {
    const std::string base =
        fault->redirect_host.empty()
            ? std::string()
            : fmt::format("{}://{}:{}", options_.tls ? "https" : "http", fault->redirect_host,
                          web_base_.substr(web_base_.rfind(':') + 1));
    // This reply is the first of `redirect_hops` redirects; the hop endpoint makes the others.
    reply.status = fault->redirect_status;
    // With one hop the client goes straight back to its target, which must then escape the fault
    // or it would redirect forever. With three, this reply names hop 1 and the hop endpoint
    // continues from there.
    if (fault->redirect_hops == 1) {
      bypass_target = request.target;
      reply.headers.emplace_back("Location", base + request.target);
    } else {
      reply.headers.emplace_back(
          "Location", fmt::format("{}/_sim/hop/{}?status={}&to={}", base, fault->redirect_hops - 2,
                                  fault->redirect_status, url_encode(request.target)));
    }
  } else if (fault && (fault->status || fault->body)) {
    reply.status = fault->status.value_or(200);
    reply.body = fault->body.value_or("");
    // The fault's own headers are appended further down, so a default type is added only when it
    // brings none; otherwise two could be sent.
    if (fault->headers.empty()) reply.headers.emplace_back("Content-Type", "application/json");
    if (fault->gzip) reply.headers.emplace_back("Content-Encoding", "gzip");
  } else if (auto api = request.path().starts_with("/v2/") ? std::optional<HttpResponse>{}
                                                           : handle_web(*this, request)) {
    reply = std::move(*api);
  } else if (request.path().starts_with("/v2/")) {
    // Checked before the path is looked up, so without a session even an unknown /v2/ path gives
    // 403, not 404.
    if (!accounts_.signed_in(request, now_seconds())) {
      reply = HttpResponse::json(403, R"({"error":"not signed in"})");
    } else if (auto market = [&] {
                 // The lock lasts only for this lambda; saving the settings and finishing the
                 // reply happen without it.
                 std::lock_guard lock(universe_mutex_);
                 return handle_api(universe_, request);
               }()) {
      reply = std::move(*market);
    } else {
      reply = HttpResponse::json(404, R"({"error":"not found"})");
    }
  } else {
    reply = HttpResponse::json(404, R"({"error":"not found"})");
  }
  // Runs after the dispatch, when a handler may have completed a sign-in or an account. A failed
  // save is only logged: the client still gets its reply and the state lives on in memory.
  if (accounts_.take_completed()) {
    if (auto kept = keep_accounts_and_sessions(); !kept)
      std::fprintf(stderr, "vantorra-sim: the accounts and sessions were not kept: %s\n",
                   kept.error().c_str());
  }
  // Applies to real replies as well: a fault with no redirect, status or body lets the normal
  // handler answer and changes only headers and delivery. A stall takes precedence over another
  // delivery mode.
  if (fault) {
    for (const auto& header : fault->headers) reply.headers.push_back(header);
    reply.delay_ms = fault->delay_ms;
    reply.chunked = fault->chunked;
    if (fault->stall)
      reply.delivery = Delivery::Stall;
    else if (fault->delivery != Delivery::Normal)
      reply.delivery = fault->delivery;
  }
  return reply;
}

}  // namespace sim
