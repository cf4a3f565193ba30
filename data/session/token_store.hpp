#pragma once
// The session kept between runs: one entry "session.vantorra" in the credential store.
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <optional>

#include "data/session/token.hpp"
#include "platform/credential_store.hpp"

namespace session::token {

// The entry's target name and user name.
inline constexpr const char* kTargetName = "session.vantorra";
inline constexpr const char* kUserName = "session";

// The stored session, when there is one that reads cleanly, holds only texts a request header can
// carry, and expires strictly after `now`. Anything else is no session; an entry whose texts
// could inject header content is removed as well.
std::optional<Token> load(platform::CredentialStore& store,
                          std::chrono::system_clock::time_point now);
std::optional<Token> load();

enum class SaveOutcome {
  Stored,
  Unwritable,  // the Token has no stored form (an expiry before 1970); the entry is untouched
  NotStored,   // no keyring, or it refused the entry: the session lasts only for this run
};

// Consumes (and so wipes) the Token. Failures are reported on stderr, without any secret.
SaveOutcome save(Token token, platform::CredentialStore& store);
// The same on the system's store, as a task: the keyring call (up to 2 s) runs on a thread of its
// own, so it never holds up the caller's executor.
boost::asio::awaitable<SaveOutcome> save(Token token);

// Removes the entry; a missing entry is no error. (Named `remove`: `delete` is a C++ keyword.)
void remove(platform::CredentialStore& store);
boost::asio::awaitable<void> remove();

// Whether every text of the Token can go into a Cookie header as it is: TAB or 0x20-0x7E only,
// and no cookie separator (';' or ',').
bool has_header_safe_texts(const Token& token);

// A time point as a count of 100 ns since 1601-01-01 UTC.
std::int64_t to_count(std::chrono::system_clock::time_point time);

}  // namespace session::token
