/*
 * Loads, creates and uses the key that checks signatures, and holds the hash, base64 and random
 * helpers around it. Loading and creating both end in one function that takes over the OpenSSL key
 * and derives the credential id from its public half. Failures of keys and decoding come back as
 * error texts, a failed signature check as false, and a failed random source ends the process.
 */
#include "sim/security_key.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace sim {

// Owns the OpenSSL key and frees it with the last shared pointer to it. A copy of this struct
// would free the key twice, so it is passed around by pointer.
struct PublicKey {
  EVP_PKEY* key = nullptr;
  ~PublicKey() { EVP_PKEY_free(key); }
};

namespace {

std::expected<SecurityKey, std::string> from_key(EVP_PKEY* pkey) {
  auto holder = std::make_shared<PublicKey>();
  // Takes ownership before the first check, so the early returns below free the key and callers
  // must not.
  holder->key = pkey;
  if (EVP_PKEY_get_base_id(pkey) != EVP_PKEY_EC)
    return std::unexpected("security key: not an EC key");
  unsigned char* der = nullptr;
  // With a null pointer OpenSSL allocates the buffer, which is freed after hashing. The encoding
  // covers the public half alone, so a private key file and a public key file of the same pair
  // give the same credential id.
  const int length = i2d_PUBKEY(pkey, &der);
  if (length <= 0) return std::unexpected("security key: cannot encode the public key");
  SecurityKey key;
  key.credential_id = sha256({der, static_cast<std::size_t>(length)});
  OPENSSL_free(der);
  key.key = std::move(holder);
  return key;
}

}  // namespace

std::expected<SecurityKey, std::string> load_security_key(const std::string& pem_path) {
  FILE* file = std::fopen(pem_path.c_str(), "r");
  if (!file) return std::unexpected("security key: cannot open " + pem_path);
  EVP_PKEY* pkey = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
  // The first attempt has read into the file, so it must be rewound before the same text is tried
  // as a public key.
  if (!pkey && std::fseek(file, 0, SEEK_SET) == 0)
    pkey = PEM_read_PUBKEY(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (!pkey) return std::unexpected("security key: no PEM key in " + pem_path);
  return from_key(pkey);
}

std::expected<SecurityKey, std::string> create_security_key(const std::string& pem_path) {
  EVP_PKEY* pkey = EVP_EC_gen("P-256");
  if (!pkey) return std::unexpected("security key: key generation failed");
  // Opened by descriptor because fopen takes no mode: a newly created file is readable and
  // writable by its owner alone from the start.
  const int fd = ::open(pem_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "w");
  if (!file) {
    // A failed fdopen leaves the descriptor open. Once it succeeds, fclose closes both.
    if (fd >= 0) ::close(fd);
    EVP_PKEY_free(pkey);
    return std::unexpected("security key: cannot write " + pem_path);
  }
  const bool written = PEM_write_PrivateKey(file, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(file);
  if (!written) {
    EVP_PKEY_free(pkey);
    return std::unexpected("security key: cannot write " + pem_path);
  }
  return from_key(pkey);
}

bool verify_signature(const SecurityKey& key, std::span<const unsigned char> data,
                      std::span<const unsigned char> signature) {
  if (!key.key) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The data is the raw message, since the verify call hashes it itself. A mismatch gives 0 and
  // some errors are negative, so the results are compared with 1 and not tested as true.
  bool ok =
      ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key.key->key) == 1 &&
      EVP_DigestVerify(ctx, signature.data(), signature.size(), data.data(), data.size()) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}

Bytes sha256(std::span<const unsigned char> data) {
  Bytes digest(32);
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest;
}

std::string encode_base64(std::span<const unsigned char> data) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Three bytes become four characters: 4D 61 6E gives "TWFu". Written as `i + 2 < size` because
  // `size - 2` would wrap around for short input.
  for (; i + 2 < data.size(); i += 3) {
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
            kAlphabet[v & 63]};
  }
  // A single byte left over fills two characters: 4D gives "TQ==".
  if (data.size() - i == 1) {
    const std::uint32_t v = data[i] << 16;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (data.size() - i == 2) {
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

std::string encode_base64url(std::span<const unsigned char> data) {
  std::string out = encode_base64(data);
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

// Refuses `=` along with other characters outside the alphabet. With the two checks after the
// loop, a byte string has exactly one accepted text.
std::expected<Bytes, std::string> decode_base64url(std::string_view text) {
  Bytes out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char ch : text) {
    int value;
    if (ch >= 'A' && ch <= 'Z')
      value = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      value = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9')
      value = ch - '0' + 52;
    else if (ch == '-')
      value = 62;
    else if (ch == '_')
      value = 63;
    else
      return std::unexpected("invalid base64url");
    // Old bits may fall off the top, as at most 12 are pending at a time.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xff));
    }
  }
  // One character over a multiple of four carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::unexpected("invalid base64url length");
  // "TQ" leaves four zero bits after 4D and passes; "TR" leaves 0001 and is refused.
  if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0)
    return std::unexpected("invalid base64url padding bits");
  return out;
}

Bytes random_bytes(std::size_t count) {
  Bytes out(count);
  // Stops the process, because going on would hand out predictable bytes as random ones. The count
  // must fit an int.
  if (RAND_bytes(out.data(), static_cast<int>(count)) != 1) std::abort();
  return out;
}

// The argument counts bytes, so 16 gives 32 characters.
std::string random_hex(std::size_t bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : random_bytes(bytes)) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

}  // namespace sim
