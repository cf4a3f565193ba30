// The demo account's security key: a P-256 credential whose assertions the service verifies.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<unsigned char>;

struct PublicKey;  // wraps an OpenSSL key

struct SecurityKey {
  Bytes credential_id;  // SHA-256 of the public key's DER form
  std::shared_ptr<PublicKey> key;
  std::uint32_t counter = 0;  // the highest signature counter seen
};

// Reads a PEM file holding a P-256 private or public key.
std::expected<SecurityKey, std::string> load_security_key(const std::string& pem_path);
// Makes a new P-256 key and writes its private key as PEM (mode 0600) to `pem_path`.
std::expected<SecurityKey, std::string> create_security_key(const std::string& pem_path);

// ECDSA-SHA-256 over `data`, DER signature.
bool verify_signature(const SecurityKey& key, std::span<const unsigned char> data,
                      std::span<const unsigned char> signature);

Bytes sha256(std::span<const unsigned char> data);
std::string encode_base64(std::span<const unsigned char> data);     // standard, padded
std::string encode_base64url(std::span<const unsigned char> data);  // no padding
// Accepts base64url without padding only (what the client posts).
std::expected<Bytes, std::string> decode_base64url(std::string_view text);
Bytes random_bytes(std::size_t count);
std::string random_hex(std::size_t bytes);

}  // namespace sim
