#pragma once
// What the account requests share: the session a reply's cookies establish, checked where it
// enters the program.
#include <expected>
#include <optional>

#include "data/request.hpp"
#include "data/session/token.hpp"

namespace session::detail {

enum class ReplySession { Missing, Unsafe };

// The Token of the reply's Set-Cookie headers with the client-made id. Missing: not the full set
// of session cookies. Unsafe: a text a request header must not carry (a cookie separator), which
// the callers report as an undecodable reply.
std::expected<Token, ReplySession> session_from_reply(data::Secret id, const data::Reply& reply);

// The DecodingFailed error of an unsafe session.
data::RequestError unsafe_session_error();

}  // namespace session::detail
