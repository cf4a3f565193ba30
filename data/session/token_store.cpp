/*
 * Carries the session between memory and the credential store: a save encodes and writes it, a
 * load reads, decodes and checks it. The overloads that take a store do the work and block the
 * calling thread. The awaitable ones run that same code on one keyring thread, while the load
 * without arguments blocks its caller.
 */
#include "data/session/token_store.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdio>
#include <string_view>

#include "data/session/stored_token.hpp"
#include "platform/thread_pool.hpp"

namespace session::token {
namespace {

bool header_safe(std::string_view text) {
  // An empty text passes. CR and LF fail the lower bound; DEL (0x7F) and the bytes of non-ASCII
  // UTF-8 characters fail the upper one.
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c > 0x7E || c == ';' || c == ',') return false;
  }
  return true;
}

// Keyring calls block for up to their bound; they get a thread of their own.
boost::asio::thread_pool& keyring_thread() {
  // Built on the first call and shared by saves and removals. With one thread, a removal queued
  // behind a save starts only after that save has finished.
  static platform::ThreadPool pool(1);
  return pool.pool();
}

}  // namespace

bool has_header_safe_texts(const Token& t) {
  return header_safe(t.id.expose()) && header_safe(t.account_id.expose()) &&
         header_safe(t.token.expose()) && header_safe(t.mfa_token.expose());
}

std::int64_t to_count(std::chrono::system_clock::time_point time) {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  // Floor rounds towards the past even before 1970, where a cast would round towards zero: 150 ns
  // before 1970 is -2 ticks, not -1. One second after it gives 116444736010000000.
  return kUnixEpochCount + std::chrono::floor<Ticks>(time.time_since_epoch()).count();
}

std::optional<Token> load(platform::CredentialStore& store,
                          std::chrono::system_clock::time_point now) {
  auto blob = store.read(kTargetName);
  if (!blob) return std::nullopt;
  auto token = decode_stored_token(blob->bytes());
  // Wiped before the decode result is checked, so the raw text is cleared on the failure path too.
  blob->wipe();
  // A damaged entry stays where it is until the next save or sign-out.
  if (!token) return std::nullopt;
  // Tested before the expiry, so an entry with such texts is removed even when it has also
  // expired.
  if (!has_header_safe_texts(*token)) {
    // Sending these texts would add headers or cookies of someone else's making.
    (void)store.remove(kTargetName);
    return std::nullopt;
  }
  // An expiry equal to now already counts as expired; the entry itself stays in the store.
  if (token->expires_at <= to_count(now)) return std::nullopt;
  return std::move(*token);
}

std::optional<Token> load() {
  return load(platform::system_credential_store(), std::chrono::system_clock::now());
}

SaveOutcome save(Token token, platform::CredentialStore& store) {
  auto blob = encode_stored_token(token);
  if (!blob) {
    std::fputs("session not stored: the session's expiry lies before 1970\n", stderr);
    return SaveOutcome::Unwritable;
  }
  auto written = store.write(kTargetName, kUserName, blob->bytes());
  if (!written) {
    std::fputs(written.error() == platform::CredentialError::Unavailable
                   ? "session not stored: no keyring (Secret Service) answered\n"
                   : "session not stored: the keyring refused the entry\n",
               stderr);
    return SaveOutcome::NotStored;
  }
  return SaveOutcome::Stored;
}

namespace {
// Coroutines of their own (not lambdas) so that the Token lives in the coroutine's frame.
boost::asio::awaitable<SaveOutcome> save_to_system_store(Token token) {
  co_return save(std::move(token), platform::system_credential_store());
}
boost::asio::awaitable<void> remove_from_system_store() {
  remove(platform::system_credential_store());
  co_return;
}
}  // namespace

boost::asio::awaitable<SaveOutcome> save(Token token) {
  // The Token moves into the inner coroutine's frame, and the caller resumes on its own executor
  // once the store call is done.
  co_return co_await boost::asio::co_spawn(keyring_thread(), save_to_system_store(std::move(token)),
                                           boost::asio::use_awaitable);
}

void remove(platform::CredentialStore& store) { (void)store.remove(kTargetName); }

boost::asio::awaitable<void> remove() {
  co_await boost::asio::co_spawn(keyring_thread(), remove_from_system_store(),
                                 boost::asio::use_awaitable);
}

}  // namespace session::token
