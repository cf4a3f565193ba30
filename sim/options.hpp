// Command line of the local market-data service.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace sim {

// Which second factor the demo account asks for.
enum class DemoMfa { None, Code, SecurityKey, Both };

struct Options {
  std::uint16_t port = VANTORRA_SIM_DEFAULT_PORT;
  std::uint64_t seed = 1;
  int markets = 52;  // size of the synthetic universe (1 to 1000)
  bool tls = false;
  std::string cert_dir;  // where --tls writes its CA and certificate; empty = a fresh temp dir
  // Non-empty: the server certificate names only this host, in its common name, without a
  // subjectAltName (what clients that follow current practice refuse).
  std::string tls_common_name_only;
  std::string settings_file;  // settings buckets persist here when given
  int tick_ms = 100;          // how often the markets move and the stream publishes
  int heartbeat_ms = 5000;    // a 1-byte frame after this much stream silence
  std::string username = "demo";
  std::string password = "vantorra-demo";
  std::string totp_secret = "KRUGKIDDN5SGKIDJOMQGIZLNN4";  // base32
  std::string recovery_code = "vantorra-recovery-demo";
  DemoMfa demo_mfa = DemoMfa::Code;
  std::string security_key_file;  // PEM private key of the demo account's software authenticator
  std::string release_version = VANTORRA_SIM_CLIENT_VERSION;
  bool refuse_version = false;
  std::string marker_header = "x-vt-client";
  int max_connections = 1024;  // more are refused with 503 (never more than open files allow)
  std::string fault_json;      // initial fault switches, same JSON as POST /_sim/faults
  bool exit_with_stdin = false;
  bool quiet = false;
  bool help = false;  // print the usage text and do nothing else
};

// Reads argv (without the program name). The error text is meant for the user.
std::expected<Options, std::string> parse_options(std::span<char* const> args);

std::string usage_text();

}  // namespace sim
