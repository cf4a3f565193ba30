// Starts the local market-data service (vantorra-sim) for one test and stops it afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/spawn.hpp"

namespace test_support {

// A reply from the service's control endpoints or a raw request made by a test.
struct SimReply {
  long status = 0;  // 0: no reply (connection failed)
  std::string body;
  std::vector<std::string> headers;  // "Name: value" lines of the reply head
};

class SimProcess {
 public:
  // Starts the service with `--port 0` plus `args` (for example {"--tls"}, {"--seed", "7"},
  // {"--demo-mfa", "none"}, {"--fault", R"({"stream":{"drop_after":10}})"}). Waits until it
  // listens; a failure to start is reported as a GoogleTest-independent std::runtime_error.
  explicit SimProcess(std::vector<std::string> args = {});
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  std::uint16_t port() const { return port_; }
  int pid() const { return child_.pid(); }
  bool tls() const { return !ca_file_.empty(); }
  // "http://127.0.0.1:P/v2" (https in TLS mode)
  std::string api_base() const;
  // "http://127.0.0.1:P" (https in TLS mode)
  std::string web_base() const;
  // "ws://127.0.0.1:P" (wss in TLS mode): the stream endpoint without path
  std::string stream_endpoint() const;
  // stream_endpoint() + "/connect?format=protobuf"
  std::string stream_url() const;
  // The generated test CA in TLS mode, empty otherwise.
  const std::string& ca_file() const { return ca_file_; }

  // Demo account of this instance (the defaults unless overridden by args).
  std::string username() const;
  std::string password() const;
  // Current one-time code of an account with a code secret (asks the service).
  std::string current_code(std::string_view username = "demo") const;

  // Plain requests to the service (trusting the test CA in TLS mode), for control endpoints
  // ("/_sim/faults", "/_sim/reset", "/_sim/requests", ...) and raw checks. `path` is appended
  // to the web base.
  SimReply get(std::string_view path, std::vector<std::string> headers = {}) const;
  SimReply post(std::string_view path, std::string_view body,
                std::vector<std::string> headers = {}) const;

  // Shorthands for the control endpoints; they throw std::runtime_error when not answered 200.
  void set_faults(std::string_view json) const;
  void reset() const;

 private:
  SimReply request(std::string_view method, std::string_view path, std::string_view body,
                   const std::vector<std::string>& headers) const;
  std::string arg_or(std::string_view flag, std::string fallback) const;

  std::vector<std::string> args_;
  platform::Child child_;
  std::uint16_t port_ = 0;
  std::string ca_file_;
  std::thread drain_;  // reads the rest of the service's output so it never blocks on it
};

}  // namespace test_support
