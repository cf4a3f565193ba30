/*
 * Keeps accounts and sessions in memory and decides which of them a request belongs to. Passwords
 * go through one PBKDF2 helper both when an account is added and when a sign-in is checked, so the
 * stored salt and iteration count must stay with the hash. A session opens either pending or
 * complete; session_of() accepts both, and signed_in() lets only complete ones through to their
 * account. Opening a complete session or completing a pending one raises a flag that
 * take_completed() reads and clears.
 */
#include "sim/accounts.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>

namespace sim {
namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// A kept record asking for more work than this is refused rather than stalling every sign-in.
constexpr std::uint32_t kMostIterations = 10'000'000;

Bytes hash_password(std::string_view password, const Bytes& salt, std::uint32_t iterations) {
  Bytes hash(kHashBytes);
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                    static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                    static_cast<int>(hash.size()), hash.data());
  return hash;
}

}  // namespace

Account& Accounts::add(std::string username, std::string email, std::string_view password,
                       std::uint32_t iterations) {
  Account account;
  account.id = next_id_++;
  account.username = std::move(username);
  account.email = std::move(email);
  account.password.salt = random_bytes(kSaltBytes);
  // PBKDF2 needs at least one round, so 0 becomes 1. The upper bound is the one restore()
  // enforces, so a record made here is not refused there for its count.
  account.password.iterations = std::clamp<std::uint32_t>(iterations, 1, kMostIterations);
  account.password.hash =
      hash_password(password, account.password.salt, account.password.iterations);
  accounts_.push_back(std::move(account));
  return accounts_.back();
}

Account* Accounts::restore(std::uint64_t id, std::string username, std::string email,
                           PasswordHash password) {
  if (find(username)) return nullptr;
  // The length must be what hash_password() produces, since password_matches() could not match a
  // hash of any other size.
  if (password.hash.size() != kHashBytes || password.salt.empty() || password.iterations == 0 ||
      password.iterations > kMostIterations)
    return nullptr;
  Account account;
  // The next id stays above every id given out: on a fresh table, restoring id 1005 moves it from
  // 1001 to 1006. An id of 0 or one in use is replaced by the next free one.
  account.id = id != 0 && !find(id) ? id : next_id_;
  next_id_ = std::max(next_id_, account.id + 1);
  account.username = std::move(username);
  account.email = std::move(email);
  account.password = std::move(password);
  account.created = true;
  accounts_.push_back(std::move(account));
  return &accounts_.back();
}

Account* Accounts::find(std::string_view username) {
  auto it = std::find_if(accounts_.begin(), accounts_.end(),
                         [&](const Account& a) { return a.username == username; });
  return it == accounts_.end() ? nullptr : &*it;
}

Account* Accounts::find(std::uint64_t id) {
  auto it = std::find_if(accounts_.begin(), accounts_.end(),
                         [&](const Account& a) { return a.id == id; });
  return it == accounts_.end() ? nullptr : &*it;
}

bool Accounts::password_matches(const Account& account, std::string_view password) const {
  const PasswordHash& kept = account.password;
  const Bytes hash = hash_password(password, kept.salt, kept.iterations);
  // Sizes are compared first because CRYPTO_memcmp reads the same length from both buffers. Its
  // running time does not depend on where the bytes differ, so it tells nothing about how much of
  // a guess was right.
  return kept.hash.size() == hash.size() &&
         CRYPTO_memcmp(hash.data(), kept.hash.data(), hash.size()) == 0;
}

Session& Accounts::open_session(const Account& account, std::string client_id, bool complete,
                                std::int64_t now) {
  Session session;
  session.client_id = std::move(client_id);
  session.account_id = account.id;
  session.token = random_hex(24);
  session.mfa_token = complete && account.mfa_required() ? random_hex(16) : "";
  // `now` is in seconds: a session opened at 1000 expires at 2593000 and is refused from that
  // second on.
  session.expires = now + kSessionSeconds;
  session.complete = complete;
  completed_ = completed_ || complete;
  auto [it, inserted] = sessions_.insert_or_assign(session.token, std::move(session));
  return it->second;
}

// Leaves `completed_` alone, because a session that comes from the kept ones is no change to them.
void Accounts::restore_session(Session session) {
  session.complete = true;
  sessions_.insert_or_assign(session.token, std::move(session));
}

void Accounts::complete(Session& session) {
  session.complete = true;
  // The challenge belongs to the pending step, so it is dropped once that step is passed.
  session.challenge.clear();
  completed_ = true;
}

// The pointers lead into `sessions_` and hold only while those entries stay in the map.
std::vector<const Session*> Accounts::complete_sessions(std::uint64_t account_id,
                                                        std::int64_t now) const {
  std::vector<const Session*> out;
  for (const auto& [token, session] : sessions_)
    if (session.account_id == account_id && session.complete && now < session.expires)
      out.push_back(&session);
  return out;
}

// The token finds the session, then the other cookies must agree with it. A missing cookie is a
// refusal even where the expected value is empty: a session without an `mfa_token` still needs
// that cookie, sent with an empty value.
Session* Accounts::session_of(const HttpRequest& request, std::int64_t now) {
  auto token = request.cookie("vt_session_token");
  if (!token) return nullptr;
  auto it = sessions_.find(*token);
  if (it == sessions_.end()) return nullptr;
  Session& session = it->second;
  auto client_id = request.cookie("_vts");
  auto account_id = request.cookie("vt_session_account_id");
  auto mfa_token = request.cookie("vt_session_mfa_token");
  if (!client_id || *client_id != session.client_id) return nullptr;
  if (!account_id || *account_id != std::to_string(session.account_id)) return nullptr;
  if (!mfa_token || *mfa_token != session.mfa_token) return nullptr;
  if (now >= session.expires) return nullptr;
  return &session;
}

Account* Accounts::signed_in(const HttpRequest& request, std::int64_t now) {
  Session* session = session_of(request, now);
  if (!session || !session->complete) return nullptr;
  return find(session->account_id);
}

// The "_vts" cookie that session_of() also checks is not among these, as the client makes that id
// itself.
void Accounts::set_session_cookies(HttpResponse& response, const Session& session) {
  const std::string attributes = "; Path=/; HttpOnly; SameSite=Lax";
  response.headers.emplace_back(
      "Set-Cookie", fmt::format("vt_session_account_id={}{}", session.account_id, attributes));
  response.headers.emplace_back("Set-Cookie",
                                fmt::format("vt_session_token={}{}", session.token, attributes));
  response.headers.emplace_back(
      "Set-Cookie", fmt::format("vt_session_mfa_token={}{}", session.mfa_token, attributes));
  response.headers.emplace_back(
      "Set-Cookie", fmt::format("vt_session_expires={}{}", session.expires, attributes));
}

}  // namespace sim
