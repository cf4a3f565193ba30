// The session library's readers of stored and received data: the stored session blob, the
// sign-in and permissions replies, base64, version requirements and Set-Cookie values. None may
// crash or leak on any input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/session/base64.hpp"
#include "data/session/cookies.hpp"
#include "data/session/login.hpp"
#include "data/session/permissions.hpp"
#include "data/session/semver.hpp"
#include "data/session/stored_token.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)session::decode_stored_token(std::span(reinterpret_cast<const std::byte*>(data), size));
  (void)session::read_login_body(text);
  (void)session::read_permissions(text);
  (void)session::decode_base64(text);
  (void)session::semver::VersionReq::parse(text);
  // One Set-Cookie value per line.
  std::vector<std::string_view> values;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    values.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  (void)session::token::from_cookies(::data::Secret(std::string_view("ID")), values);
  return 0;
}
