// Accounts, their second factors and the sessions signed in with them.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/http_types.hpp"
#include "sim/security_key.hpp"

namespace sim {

// A password as kept: its PBKDF2-HMAC-SHA256 hash with a salt of its own, never the password.
struct PasswordHash {
  Bytes salt;
  Bytes hash;
  std::uint32_t iterations = 0;
};

struct Account {
  std::uint64_t id = 0;
  std::string username;
  std::string email;
  PasswordHash password;
  std::optional<Bytes> totp_secret;
  std::vector<std::string> recovery_codes;
  std::optional<SecurityKey> security_key;
  // Made with "Create Account": kept in the settings file over restarts (the demo account and
  // those the control endpoints add come from the command line and the tests each time).
  bool created = false;

  bool mfa_required() const { return totp_secret.has_value() || security_key.has_value(); }
};

struct Session {
  std::string client_id;  // the "_vts" id the client made at sign-in
  std::uint64_t account_id = 0;
  std::string token;
  std::string mfa_token;  // empty while the second factor is pending
  std::int64_t expires = 0;
  bool complete = false;  // false: only the second-factor endpoints accept it
  Bytes challenge;        // the security-key challenge of a pending session
};

class Accounts {
 public:
  static constexpr std::int64_t kSessionSeconds = std::int64_t{30} * 86400;

  // The work factor of password hashes: light for the accounts that live only in memory (their
  // passwords are on the command line or in the tests anyway), heavy for those written to the
  // settings file, where each guess against a copy of the file must cost.
  static constexpr std::uint32_t kPasswordIterations = 1000;
  static constexpr std::uint32_t kKeptPasswordIterations = 100'000;

  Account& add(std::string username, std::string email, std::string_view password,
               std::uint32_t iterations = kPasswordIterations);
  // Takes back an account kept over a restart, under its old id unless another account has it
  // now; none when its username is taken or its password record is unusable.
  Account* restore(std::uint64_t id, std::string username, std::string email,
                   PasswordHash password);
  Account* find(std::string_view username);
  Account* find(std::uint64_t id);
  const std::deque<Account>& all() const { return accounts_; }
  bool password_matches(const Account& account, std::string_view password) const;

  Session& open_session(const Account& account, std::string client_id, bool complete,
                        std::int64_t now);
  // Takes back a complete session kept over a restart.
  void restore_session(Session session);
  // A pending session passed its second factor.
  void complete(Session& session);
  // The complete sessions of an account that have not expired.
  std::vector<const Session*> complete_sessions(std::uint64_t account_id, std::int64_t now) const;
  // True once after a session became complete: the sessions kept over restarts have changed.
  bool take_completed() { return std::exchange(completed_, false); }
  // The session named by the request's cookies, checked against every session cookie.
  Session* session_of(const HttpRequest& request, std::int64_t now);
  // The account of a complete session named by the request's cookies.
  Account* signed_in(const HttpRequest& request, std::int64_t now);

  // The four Set-Cookie headers that hand a session to the client.
  static void set_session_cookies(HttpResponse& response, const Session& session);

 private:
  std::deque<Account> accounts_;                          // stable addresses
  std::map<std::string, Session, std::less<>> sessions_;  // by token
  std::uint64_t next_id_ = 1001;
  bool completed_ = false;
};

}  // namespace sim
