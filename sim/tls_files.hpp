// The test CA and server certificate of TLS mode, made afresh at every start.
#pragma once

#include <expected>
#include <string>

namespace sim {

struct TlsFiles {
  std::string ca_file;    // the CA certificate clients trust explicitly
  std::string cert_file;  // server certificate for 127.0.0.1 and localhost
  std::string key_file;
};

// Writes ca.pem, server.pem and server.key into `dir` (created when missing). With a
// `common_name_only`, the server certificate names that host in its common name and has no
// subjectAltName.
std::expected<TlsFiles, std::string> create_tls_files(const std::string& dir,
                                                      const std::string& common_name_only = {});

}  // namespace sim
