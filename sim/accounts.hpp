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

struct Account {
  std::uint64_t id = 0;
  std::string username;
  std::string email;
  Bytes password_salt;
  Bytes password_hash;  // PBKDF2-SHA256; passwords are never kept in clear
  std::optional<Bytes> totp_secret;
  std::vector<std::string> recovery_codes;
  std::optional<SecurityKey> security_key;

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

  Account& add(std::string username, std::string email, std::string_view password);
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
