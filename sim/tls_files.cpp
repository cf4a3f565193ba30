/*
 * Builds a throwaway certificate authority and a server certificate signed by it, then writes
 * both, with the server's key, as PEM files. create_tls_files makes two P-256 keys and calls
 * make_cert twice, for the CA first because the server certificate takes its issuer name, key
 * identifier and signature from it. write_pem then stores the results in the order CA,
 * certificate, key. The CA's private key is never written and is freed on return. A failed step
 * ends the run with a message, and files written before it stay in place.
 */
#include "sim/tls_files.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace sim {
namespace {

// One deleter for both OpenSSL types, so every early return in this file releases what was made up
// to then.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;

// Builds one X.509v3 extension from OpenSSL's configuration syntax, for instance
// "critical,CA:TRUE". The context must name issuer and subject: "hash" is computed from the
// subject's key and "keyid" is copied from the issuer's key identifier.
bool add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  // X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// A null `issuer` makes a self-signed certificate, in which case `issuer_key` has to be `key`
// itself. Returns null when an extension or the signature fails.
Cert make_cert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
               long serial, bool ca, bool alt_names = true) {
  Cert cert(X509_new());
  // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Validity starts an hour back, so a client whose clock runs slightly behind accepts the
  // certificate at once; it ends 30 days from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // The common name must be in place by now, since a self-signed certificate copies its own
  // subject as issuer.
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509* issuer_cert = issuer ? issuer : cert.get();
  bool ok = true;
  if (ca) {
    ok = add_extension(cert.get(), issuer_cert, NID_basic_constraints, "critical,CA:TRUE") &&
         add_extension(cert.get(), issuer_cert, NID_key_usage, "critical,keyCertSign,cRLSign") &&
         add_extension(cert.get(), issuer_cert, NID_subject_key_identifier, "hash");
  } else {
    ok = add_extension(cert.get(), issuer_cert, NID_basic_constraints, "critical,CA:FALSE") &&
         add_extension(cert.get(), issuer_cert, NID_key_usage,
                       "critical,digitalSignature,keyEncipherment") &&
         add_extension(cert.get(), issuer_cert, NID_ext_key_usage, "serverAuth") &&
         (!alt_names || add_extension(cert.get(), issuer_cert, NID_subject_alt_name,
                                      "IP:127.0.0.1,DNS:localhost")) &&
         add_extension(cert.get(), issuer_cert, NID_authority_key_identifier, "keyid");
  }
  // Signing comes last because the signature covers all the fields and extensions set above.
  if (!ok || X509_sign(cert.get(), issuer_key, EVP_sha256()) == 0) return nullptr;
  return cert;
}

bool write_pem(const std::string& path, auto write, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0) return false;
  FILE* file = ::fdopen(fd, "w");
  if (!file) {
    ::close(fd);
    return false;
  }
  const bool ok = write(file) == 1;
  // fclose runs even after a failed write, and its result counts: buffered data may reach the disk
  // only here, so a full disk can first show up at this point.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

std::expected<TlsFiles, std::string> create_tls_files(const std::string& dir,
                                                      const std::string& common_name_only) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return std::unexpected("cannot create " + dir);
  Key ca_key(EVP_EC_gen("P-256"));
  Key server_key(EVP_EC_gen("P-256"));
  if (!ca_key || !server_key) return std::unexpected("TLS key generation failed");
  Cert ca = make_cert(ca_key.get(), "vantorra-sim test CA", nullptr, ca_key.get(), 1, true);
  if (!ca) return std::unexpected("cannot make the test CA");
  const bool alt_names = common_name_only.empty();
  Cert server = make_cert(server_key.get(), alt_names ? "127.0.0.1" : common_name_only.c_str(),
                          ca.get(), ca_key.get(), 2, false, alt_names);
  if (!server) return std::unexpected("cannot make the server certificate");

  TlsFiles files{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
  if (!write_pem(
          files.ca_file, [&](FILE* f) { return PEM_write_X509(f, ca.get()); }, 0644) ||
      !write_pem(
          files.cert_file, [&](FILE* f) { return PEM_write_X509(f, server.get()); }, 0644) ||
      !write_pem(
          files.key_file,
          [&](FILE* f) {
            return PEM_write_PrivateKey(f, server_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
          },
          0600))
    return std::unexpected("cannot write the TLS files into " + dir);
  return files;
}

}  // namespace sim
