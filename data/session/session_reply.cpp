/*
 * Turns a reply's Set-Cookie headers and the client-made id into a Token, and refuses it before a
 * caller sees it if its texts could not go back into a request header.
 */
#include "data/session/session_reply.hpp"

#include <strings.h>

#include <vector>

#include "data/session/cookies.hpp"
#include "data/session/token_store.hpp"

namespace session::detail {

std::expected<Token, ReplySession> session_from_reply(data::Secret id, const data::Reply& reply) {
  std::vector<std::string_view> set_cookies;
  // The length test comes first because strncasecmp would otherwise accept longer names that
  // merely start the same.
  for (const auto& [name, value] : reply.headers)
    if (name.size() == 10 && strncasecmp(name.data(), "set-cookie", 10) == 0)
      set_cookies.push_back(value);
  auto token = token::from_cookies(std::move(id), set_cookies);
  if (!token) return std::unexpected(ReplySession::Missing);
  if (!token::has_header_safe_texts(*token)) return std::unexpected(ReplySession::Unsafe);
  return std::move(*token);
}

data::RequestError unsafe_session_error() {
  return data::request::decoding_failed("session cookie holds a cookie separator");
}

}  // namespace session::detail
