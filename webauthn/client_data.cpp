#include "webauthn/client_data.hpp"

#include "webauthn/base64url.hpp"

namespace webauthn {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out.push_back(kHex[(c >> 4) & 0xf]);
          out.push_back(kHex[c & 0xf]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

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
