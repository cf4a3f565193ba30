// A security key in software: a P-256 private key from a PEM file. Its credential id is the
// SHA-256 of the public key's DER form; it signs authenticator data of the relying party's hash,
// the user-present flag and a counter that only grows.
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "webauthn/authenticator.hpp"

namespace webauthn {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

Bytes sha256(std::string_view data) {
  Bytes out(SHA256_DIGEST_LENGTH);
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data());
  return out;
}

// Seconds since 1970 at start, one more per signature: a restarted program still counts up.
std::uint32_t next_counter() {
  // Initialised by the first call, not at program load; the atomic increment below gives
  // concurrent signatures different numbers.
  static std::atomic<std::uint32_t> counter{
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count())};
  return ++counter;
}

// Holds one key and the id derived from it, both fixed at construction. Answers at once: the
// request's time-out and stop token are not consulted.
class SoftwareAuthenticator final : public Authenticator {
 public:
  SoftwareAuthenticator(Key key, Bytes credential_id)
      : key_(std::move(key)), credential_id_(std::move(credential_id)) {}

  std::expected<Assertion, WebAuthnError> get_assertion(const AssertionRequest& request) override {
    const auto& allowed = *request.allow_credentials;
    // An empty list allows this key; a non-empty one must contain its id, byte for byte, or
    // nothing is signed and no counter value is used.
    if (!allowed.empty() && std::ranges::find(allowed, credential_id_) == allowed.end())
      return std::unexpected(WebAuthnError{WebAuthnError::InvalidState{}});
    Bytes data = sha256(request.rp_id);
    data.push_back(0x01);  // user present
    const std::uint32_t counter = next_counter();
    // Most significant byte first: 0x01020304 is appended as 01 02 03 04. With the 32-byte hash
    // and the flag byte, the data is 37 bytes long.
    for (int shift : {24, 16, 8, 0}) data.push_back(static_cast<std::uint8_t>(counter >> shift));

    // The signature covers the authenticator data followed by the client data's hash. The hash
    // goes into a copy because the caller gets the authenticator data without it.
    Bytes signed_data = data;
    const Bytes client_hash = sha256(request.client_data_json);
    signed_data.insert(signed_data.end(), client_hash.begin(), client_hash.end());
    auto signature = sign(signed_data);
    if (!signature) return std::unexpected(WebAuthnError{WebAuthnError::Unknown{}});
    return Assertion{credential_id_, std::move(data), std::move(*signature)};
  }

 private:
  // Hashes the data with SHA-256 and signs the digest; nothing is returned if any OpenSSL step
  // fails.
  std::optional<Bytes> sign(const Bytes& data) const {
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    std::size_t length = 0;
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length, data.data(), data.size()) != 1)
      return std::nullopt;
    // The call with a null buffer reported only the largest size a signature can take. A
    // DER-encoded ECDSA signature varies in length, so the real call updates the length and the
    // spare bytes are cut off afterwards.
    Bytes signature(length);
    if (EVP_DigestSign(context.get(), signature.data(), &length, data.data(), data.size()) != 1)
      return std::nullopt;
    signature.resize(length);
    return signature;
  }

  Key key_;
  Bytes credential_id_;
};

}  // namespace

// Loads the key once and closes the file on return; later signatures use the key in memory.
// Failures come back as text.
std::expected<std::shared_ptr<Authenticator>, std::string> software_authenticator(
    const std::string& pem_path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(pem_path.c_str(), "rb"), &std::fclose);
  if (!file) return std::unexpected("cannot open the software security key");
  Key key(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC || EVP_PKEY_get_bits(key.get()) != 256)
    return std::unexpected("the software security key is not a P-256 private key");
  unsigned char* der = nullptr;
  // With a null pointer passed in, OpenSSL allocates the buffer, which must live until the hash is
  // taken and then be released with OPENSSL_free. The same key file yields the same id on every
  // run.
  const int length = i2d_PUBKEY(key.get(), &der);
  if (length <= 0) return std::unexpected("the software security key has no public key");
  Bytes id = sha256(std::string_view(reinterpret_cast<const char*>(der), length));
  OPENSSL_free(der);
  return std::make_shared<SoftwareAuthenticator>(std::move(key), std::move(id));
}

}  // namespace webauthn
