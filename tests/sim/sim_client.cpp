/*
 * Performs the service's sign-in by hand and carries its session on to later requests. sign_in
 * posts the form built by multipart together with the cookie from sign_in_cookie; cookies_of picks
 * the session out of the reply, and Cookies::header turns it back into a request header. The
 * client id is chosen on this side, so the caller has to pass the same one to both steps.
 */
#include "tests/sim/sim_client.hpp"

#include <fmt/format.h>

#include <stdexcept>

#include "tests/support/sha512_hex.hpp"

namespace sim_test {

std::string Cookies::header() const {
  return fmt::format(
      "Cookie: _vts={}; vt_session_account_id={}; vt_session_token={}; vt_session_mfa_token={}; "
      "vt_session_expires={}",
      client_id, account_id, token, mfa_token, expires);
}

std::string sha512_hex(std::string_view text) { return test_support::sha512_hex(text); }

std::string sign_in_cookie(std::string_view username, std::string_view password,
                           std::string_view id) {
  // The hash covers username, password and id joined without separators: bob, pw and X1 give the
  // SHA-512 of "bobpwX1".
  return fmt::format("Cookie: _vts={}; _vtrid={}", id,
                     sha512_hex(fmt::format("{}{}{}", username, password, id)));
}

Form multipart(const std::vector<std::pair<std::string, std::string>>& fields) {
  // The boundary is fixed, so no field value may hold a line that begins with two dashes and this
  // text.
  const std::string boundary = "------------------------a1b2c3d4e5";
  Form form{"Content-Type: multipart/form-data; boundary=" + boundary, {}};
  for (const auto& [name, value] : fields)
    form.body += fmt::format("--{}\r\nContent-Disposition: form-data; name=\"{}\"\r\n\r\n{}\r\n",
                             boundary, name, value);
  form.body += "--" + boundary + "--\r\n";
  return form;
}

Cookies cookies_of(const test_support::SimReply& reply, std::string client_id) {
  Cookies cookies{std::move(client_id), {}, {}, {}, {}};
  for (const auto& line : reply.headers) {
    if (!line.starts_with("Set-Cookie: ")) continue;
    // For "Set-Cookie: a=b; Path=/" the semicolon is at 15, so 15 - 12 = 3 characters give "a=b".
    // Without a semicolon the count becomes huge and substr takes the rest of the line.
    const std::string pair = line.substr(12, line.find(';') - 12);
    // Splits at the first equals sign, so a value may contain more of them.
    const auto eq = pair.find('=');
    const std::string name = pair.substr(0, eq), value = pair.substr(eq + 1);
    if (name == "vt_session_account_id")
      cookies.account_id = value;
    else if (name == "vt_session_token")
      cookies.token = value;
    else if (name == "vt_session_mfa_token")
      cookies.mfa_token = value;
    else if (name == "vt_session_expires")
      cookies.expires = value;
  }
  return cookies;
}

test_support::SimReply sign_in(const test_support::SimProcess& sim, std::string_view username,
                               std::string_view password, std::string_view id) {
  const Form form =
      multipart({{"username", std::string(username)}, {"password", std::string(password)}});
  return sim.post("/account/login/basic", form.body,
                  {form.content_type, sign_in_cookie(username, password, id)});
}

Cookies signed_in(const test_support::SimProcess& sim) {
  const auto reply = sign_in(sim, sim.username(), sim.password());
  if (reply.status != 200) throw std::runtime_error("sign-in failed: " + reply.body);
  // This must equal the default id of sign_in, which the call above used.
  return cookies_of(reply, "ABCDEFGH12345678");
}

nlohmann::json json_of(const test_support::SimReply& reply) {
  // Parses without exceptions, so that the error thrown below can show the body.
  auto json = nlohmann::json::parse(reply.body, nullptr, false);
  if (json.is_discarded()) throw std::runtime_error("not JSON: " + reply.body);
  return json;
}

}  // namespace sim_test
