#pragma once
// The Token as the credential store keeps it: one compact JSON text, as UTF-16 code units in
// little-endian order, no byte-order mark, no terminating NUL.
//   {"id":"…","account_id":"…","token":"…","mfa_token":"…",
//    "expires_at":{"secs_since_epoch":S,"nanos_since_epoch":N}}
#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "data/session/token.hpp"
#include "platform/credential_store.hpp"

namespace session {

// Fails with "SystemTime must be later than UNIX_EPOCH" for an expiry before 1970, and when a
// text is not valid UTF-8.
std::expected<platform::SecretBlob, std::string> encode_stored_token(const Token& token);

// The strict reader: the object form (keys in any order, unknown keys skipped) or an array of
// the five values; "expires_at" as the object or [seconds, nanoseconds]. Duplicate or missing
// keys, wrong types, odd byte counts, lone surrogates and anything but white space around the
// value are errors. Texts read before a failure are wiped.
std::expected<Token, std::string> decode_stored_token(std::span<const std::byte> blob);

}  // namespace session
