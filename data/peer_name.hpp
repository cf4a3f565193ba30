#pragma once
// The one rule both TLS clients (REST and the stream) check the peer's name by: the host must be
// named in the certificate's subjectAltName (a DNS name, or an IP address for an address
// literal). The common name is never consulted, as current TLS practice requires, so that a
// certificate either both clients accept or both refuse.
#include <openssl/types.h>

#include <string>

namespace data::tls {

// Makes every connection made from `context` verify its peer's certificate for `host` (a name,
// or an IPv4/IPv6 address without brackets) during the handshake. False when OpenSSL refuses
// the host text; the context then must not be used.
bool require_peer_name(SSL_CTX* context, const std::string& host);

}  // namespace data::tls
