#pragma once
// The signed-in session: made from the cookies of a successful sign-in reply, sent back as cookies
// on every authenticated request and kept between runs in the credential store.
//
// This header stays free of link dependencies so that the request core can stamp requests with a
// Token without linking the session library.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/secret.hpp"

namespace session {

// Time points are counts of 100-nanosecond intervals since 1601-01-01 00:00 UTC, as the stored
// form has always carried them.
inline constexpr std::int64_t kUnixEpochCount = 116444736000000000;
inline constexpr std::int64_t kCountsPerSecond = 10'000'000;

struct Token {
  data::Secret id;              // made by this client for the sign-in; the server never sends it
  data::Secret account_id;      // "vt_session_account_id"
  data::Secret token;           // "vt_session_token"
  data::Secret mfa_token;       // "vt_session_mfa_token"
  std::int64_t expires_at = 0;  // "vt_session_expires", as a count (see above)

  friend bool operator==(const Token&, const Token&) = default;
};

namespace token {

// Whole seconds since 1970-01-01 UTC; an expiry before 1970 counts as 0.
inline std::uint64_t expires_unix_seconds(const Token& t) {
  if (t.expires_at < kUnixEpochCount) return 0;
  return static_cast<std::uint64_t>(t.expires_at - kUnixEpochCount) /
         static_cast<std::uint64_t>(kCountsPerSecond);
}

// The Cookie header of an authenticated request:
// "_vts=ID; vt_session_account_id=A; vt_session_token=T; vt_session_mfa_token=M;
// vt_session_expires=S".
inline data::Secret session_cookie_header(const Token& t) {
  using namespace std::string_view_literals;
  constexpr std::string_view names[] = {"_vts="sv, "; vt_session_account_id="sv,
                                        "; vt_session_token="sv, "; vt_session_mfa_token="sv,
                                        "; vt_session_expires="sv};
  char seconds[24];
  const auto end = std::to_chars(seconds, seconds + sizeof seconds, expires_unix_seconds(t)).ptr;
  std::size_t length = static_cast<std::size_t>(end - seconds);
  for (std::string_view name : names) length += name.size();
  // Exactly the room needed: a buffer that grew would leave its first copy unwiped.
  std::string text;
  text.reserve(length + t.id.size() + t.account_id.size() + t.token.size() + t.mfa_token.size());
  text.append(names[0]).append(t.id.expose());
  text.append(names[1]).append(t.account_id.expose());
  text.append(names[2]).append(t.token.expose());
  text.append(names[3]).append(t.mfa_token.expose());
  text.append(names[4]).append(seconds, end);
  return data::Secret(std::move(text));
}

}  // namespace token
}  // namespace session
