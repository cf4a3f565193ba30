#pragma once
// The crash-report client: uncaught exceptions and fatal signals become reports, each sent as a
// JSON envelope by POST to the destination (a setting of the build; empty = off) on a sending
// thread of its own. The terminate handler is the process's, so an exception that leaves any
// thread is reported. A fatal signal cannot send from its handler: the handler (on a stack of its
// own on every thread the program starts, so that a stack overflow is recorded too) only appends
// a record of the signal, the time and the release to a spool file with write(2), and the next
// start sends what the spool holds.
//
// Reports carry no user data: the exception's type name or the signal number, the release and
// the environment. Exception messages are left out on purpose, since they may quote a request.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crash {

struct Config {
  std::string destination;  // empty: reports are not kept nor sent
  std::string release;
  std::string environment;
  double sample_rate = 1.0;
  std::size_t max_breadcrumbs = 100;
  std::chrono::milliseconds shutdown_timeout{2000};
  std::filesystem::path spool;  // where fatal signals are recorded; empty: not recorded
};

// The proxies the client uses: HTTP_PROXY, else http_proxy; for HTTPS, HTTPS_PROXY, else
// https_proxy, else the HTTP proxy.
struct Proxies {
  std::string http;
  std::string https;
  const std::string& for_url(std::string_view url) const;
};
Proxies proxies_from_environment(const std::function<const char*(const char*)>& getenv);

struct Report {
  std::string level;  // "fatal" or "error"
  std::string type;   // exception type name, or "SIGSEGV" and the like
  std::string value;  // a fixed description
  // When it happened and in which release; unset for a report captured as it happens (then the
  // capture's time and the client's release). A spooled report carries those of its crash.
  std::optional<double> unix_seconds = {};
  std::string release = {};
};

// The envelope: event id, time, release (the report's own, else the configuration's),
// environment, platform, level and the exception.
nlohmann::json envelope(const Config& config, const Report& report, std::string_view event_id,
                        double unix_seconds);

// Sends one envelope; returns whether the destination accepted it (2xx).
using Sender = std::function<bool(const std::string& url, const std::string& proxy,
                                  const std::string& body, std::chrono::milliseconds timeout)>;
Sender curl_sender();

class Client {
 public:
  Client(Config config, Proxies proxies, Sender sender);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const Config& config() const;
  bool enabled() const;
  void capture(const Report& report);
  // Waits up to `timeout` for the queue to drain, then stops the sending thread. Reports still
  // queued then are dropped. Returns whether everything was sent.
  bool close(std::chrono::milliseconds timeout);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Starts the process-wide client from `config` (sending what the spool holds from an earlier
// run), installs the terminate handler and the fatal-signal handlers, and returns the guard that
// closes the client with its shut-down time-out when dropped.
class Guard {
 public:
  Guard() = default;
  explicit Guard(Client* client) : client_(client) {}
  Guard(Guard&& other) noexcept : client_(std::exchange(other.client_, nullptr)) {}
  Guard& operator=(Guard&&) = delete;
  ~Guard() { close(); }
  void close();

 private:
  Client* client_ = nullptr;
};
Guard init(Config config);

// Reports recorded in a spool file by the signal handler; the file is emptied.
std::vector<Report> take_spooled(const std::filesystem::path& spool);
// The spool's record for a signal at a time (milliseconds since 1970), exactly as the handler
// writes it. Of the release, at most 64 printable characters other than space are kept.
std::string spool_record(int signal, std::int64_t unix_millis, std::string_view release);

}  // namespace crash
