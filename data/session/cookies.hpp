#pragma once
// The cookies by which the web service knows a signed-in client: the two a sign-in or an account
// creation sends, and the four session cookies its reply sets.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "data/secret.hpp"
#include "data/session/token.hpp"

namespace session::token {

struct LoginCookies {
  data::Secret id;                      // 16 characters, A-Z and 0-9, new for every sign-in
  std::array<data::Secret, 2> cookies;  // "_vts=" + id, "_vtrid=" + hex SHA-512(user‖password‖id)

  // The Cookie header: the two cookies joined with "; ", "_vts" first.
  data::Secret header() const;
};

// A fresh session id from the system's random source and the two sign-in cookies. The process
// stops with "from_entropy failed: ..." when the system has no randomness to give.
LoginCookies login_cookies(std::string_view user_name, const data::Secret& password);

// The Token a reply's Set-Cookie values establish, with the client-made session id; none unless
// all four session cookies are there, each as the first item of its own Set-Cookie value, and the
// expiry is a whole number of seconds the Token can hold.
std::optional<Token> from_cookies(data::Secret id, std::span<const std::string_view> set_cookies);

}  // namespace session::token
