/*
 * Builds the client data by hand, since signer and server must see identical bytes; both variable
 * values go through JSON quoting, so member order and spacing stay fixed.
 */
#include "webauthn/client_data.hpp"

#include "data/json_quote.hpp"
#include "webauthn/base64url.hpp"

namespace webauthn {

using data::append_json_string;

std::string collected_client_data(std::span<const std::uint8_t> challenge,
                                  std::string_view origin) {
  std::string out = R"({"type":"webauthn.get","challenge":)";
  append_json_string(out, encode_base64url(challenge));
  out += R"(,"origin":)";
  append_json_string(out, origin);
  out += R"(,"crossOrigin":false})";
  return out;
}

}  // namespace webauthn
