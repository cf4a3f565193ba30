// Raw HTTP helpers for the service's tests: sign in by hand and call endpoints with cookies.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sim_process.hpp"

namespace sim_test {

// The session cookies a sign-in handed out, as the client would send them back.
struct Cookies {
  std::string client_id;
  std::string account_id, token, mfa_token, expires;
  std::string header() const;  // "Cookie: _vts=...; vt_session_account_id=...; ..."
};

std::string sha512_hex(std::string_view text);
// "Cookie: _vts=ID; _vtrid=HASH" for a sign-in or account creation.
std::string sign_in_cookie(std::string_view username, std::string_view password,
                           std::string_view id);
// A multipart body and its Content-Type header.
struct Form {
  std::string content_type;
  std::string body;
};
Form multipart(const std::vector<std::pair<std::string, std::string>>& fields);

// Reads the four session cookies from a reply's Set-Cookie headers (client id given).
Cookies cookies_of(const test_support::SimReply& reply, std::string client_id);

test_support::SimReply sign_in(const test_support::SimProcess& sim, std::string_view username,
                               std::string_view password, std::string_view id = "ABCDEFGH12345678");
// Signs in an account without a second factor and returns its cookies.
Cookies signed_in(const test_support::SimProcess& sim);

nlohmann::json json_of(const test_support::SimReply& reply);

}  // namespace sim_test
