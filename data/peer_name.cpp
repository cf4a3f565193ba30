#include "data/peer_name.hpp"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace data::tls {

bool require_peer_name(SSL_CTX* context, const std::string& host) {
  // An empty name would turn the check off.
  if (host.empty()) return false;
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
  // An address literal is matched against the IP entries alone, a name against the DNS entries.
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1) return true;
  return X509_VERIFY_PARAM_set1_host(param, host.data(), host.size()) == 1;
}

}  // namespace data::tls
