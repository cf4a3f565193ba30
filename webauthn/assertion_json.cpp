/*
 * Writes an assertion as JSON text piece by piece, so the order of the calls fixes the order of
 * the keys. The helpers append one quoted member each, without commas or braces; serialize places
 * those itself, and a new member needs its comma added by hand.
 */
#include "webauthn/assertion_json.hpp"

#include "data/json_quote.hpp"
#include "webauthn/base64url.hpp"

namespace webauthn {
namespace {

using data::append_json_string;

void member(std::string& out, std::string_view key, std::string_view value) {
  append_json_string(out, key);
  out.push_back(':');
  append_json_string(out, value);
}

// Base64url turns raw bytes into plain ASCII, which JSON strings can hold.
void bytes_member(std::string& out, std::string_view key, const Bytes& value) {
  member(out, key, encode_base64url(value));
}

}  // namespace

std::string serialize(const PublicKeyCredential& credential) {
  const auto& r = credential.response;
  std::string out = "{";
  bytes_member(out, "id", credential.id);
  out.push_back(',');
  bytes_member(out, "rawId", credential.raw_id);
  out += R"(,"response":{)";
  bytes_member(out, "authenticatorData", r.authenticator_data);
  out.push_back(',');
  bytes_member(out, "clientDataJSON", r.client_data_json);
  out.push_back(',');
  bytes_member(out, "signature", r.signature);
  out.push_back(',');
  member(out, "userHandle", "");
  out += "},";
  member(out, "type", "public-key");
  out.push_back('}');
  return out;
}

}  // namespace webauthn
