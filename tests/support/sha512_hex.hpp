#pragma once
// The SHA-512 digest of a text in lower-case hex, computed independently of the client's own
// code so that tests can check the sign-in cookie it derives.
#include <openssl/evp.h>

#include <string>
#include <string_view>

namespace test_support {

inline std::string sha512_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha512(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace test_support
