/*
 * Runs the market-data service as a child process, learns its port from the first line it prints,
 * and talks to it over HTTP with libcurl. The constructor returns only once that line has arrived,
 * and from then on a thread discards further output. The port and the CA path read at start decide
 * the addresses handed out and how `request` connects. The control shorthands go through `get` and
 * `post`, which both end in `request`.
 */
#include "tests/support/sim_process.hpp"

#include <curl/curl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <mutex>
#include <stdexcept>

namespace test_support {
namespace {

constexpr int kStartTimeoutMs = 20'000;

// libcurl aborts the transfer when a write callback reports fewer bytes than it was given, so the
// full size is returned.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Called once per header line. The line ending is cut off and the blank line that closes the head
// is dropped, while the status line is kept as an entry too.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* out) {
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!line.empty()) static_cast<std::vector<std::string>*>(out)->push_back(std::move(line));
  return size * count;
}

// The flag makes the process-wide initialisation run once, even when several threads make their
// first request together.
void curl_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// The caller's arguments are copied behind the fixed ones and also kept in `args_`, where the
// account getters look them up later.
SimProcess::SimProcess(std::vector<std::string> args) : args_(std::move(args)) {
  std::vector<std::string> argv{VANTORRA_SIM_EXECUTABLE, "--port", "0", "--exit-with-stdin"};
  argv.insert(argv.end(), args_.begin(), args_.end());
  auto child = platform::Child::start(
      {.argv = std::move(argv), .in = platform::Stdio::pipe(), .out = platform::Stdio::pipe()});
  if (!child) throw std::runtime_error("vantorra-sim: " + child.error());
  child_ = std::move(*child);

  // First line: "vantorra-sim listening on 127.0.0.1:PORT"; in TLS mode then "ca-file PATH".
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  const std::string_view marker = "listening on 127.0.0.1:";
  const auto line = child_.read_line(deadline);
  if (!line || line->find(marker) == std::string::npos)
    throw std::runtime_error("vantorra-sim did not start (first line: \"" + line.value_or("") +
                             "\")");
  const std::string port_text = line->substr(line->find(marker) + marker.size());
  std::from_chars(port_text.data(), port_text.data() + port_text.size(), port_);
  for (const auto& a : args_) {
    if (a != "--tls") continue;
    const auto ca = child_.read_line(deadline);
    if (!ca || !ca->starts_with("ca-file "))
      throw std::runtime_error("vantorra-sim did not name its CA file");
    // Skips the 8 characters of "ca-file ". A non-empty path is also what makes `tls()` true and
    // switches the addresses to https and wss.
    ca_file_ = ca->substr(8);
  }
  // Started only after the start lines are read, since it would otherwise compete with `read_line`
  // for them. It captures the descriptor rather than `this`, and ends at end of output or on a
  // read error.
  drain_ = std::thread([out_fd = child_.output()] {
    char buffer[4096];
    while (::read(out_fd, buffer, sizeof buffer) > 0) {
    }
  });
}

SimProcess::~SimProcess() {
  // Closing its stdin ends the service; the signal covers one that does not notice.
  child_.close_input();
  child_.terminate();
  // Joined after the child was told to stop, because the reader returns only when the output ends.
  // Destroying a thread that is still joinable would end the test program.
  if (drain_.joinable()) drain_.join();
}

std::string SimProcess::web_base() const {
  return std::string(tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}
std::string SimProcess::api_base() const { return web_base() + "/v2"; }
std::string SimProcess::stream_endpoint() const {
  return std::string(tls() ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port_);
}
std::string SimProcess::stream_url() const {
  return stream_endpoint() + "/connect?format=protobuf";
}

// The first occurrence of the flag wins, and {"--seed", "7", "--username", "tester"} gives
// "tester" for "--username". The bound `i + 1` keeps a flag in last place, which has no value,
// from reading past the end.
std::string SimProcess::arg_or(std::string_view flag, std::string fallback) const {
  for (std::size_t i = 0; i + 1 < args_.size(); ++i)
    if (args_[i] == flag) return args_[i + 1];
  return fallback;
}
std::string SimProcess::username() const { return arg_or("--username", "demo"); }
std::string SimProcess::password() const { return arg_or("--password", "vantorra-demo"); }

std::string SimProcess::current_code(std::string_view username) const {
  const SimReply reply = get("/_sim/totp?username=" + std::string(username));
  const auto at = reply.body.find("\"code\":\"");
  if (reply.status != 200 || at == std::string::npos)
    throw std::runtime_error("vantorra-sim: no code: " + reply.body);
  // The marker is 8 characters long and the code is the 6 after it: in {"code":"123456"} the
  // marker is found at 1 and the code starts at 9.
  return reply.body.substr(at + 8, 6);
}

SimReply SimProcess::get(std::string_view path, std::vector<std::string> headers) const {
  return request("GET", path, {}, headers);
}

SimReply SimProcess::post(std::string_view path, std::string_view body,
                          std::vector<std::string> headers) const {
  return request("POST", path, body, headers);
}

void SimProcess::set_faults(std::string_view json) const {
  const SimReply reply = post("/_sim/faults", json, {"Content-Type: application/json"});
  if (reply.status != 200) throw std::runtime_error("vantorra-sim: faults refused: " + reply.body);
}

void SimProcess::reset() const {
  const SimReply reply = post("/_sim/reset", "");
  if (reply.status != 200) throw std::runtime_error("vantorra-sim: reset failed: " + reply.body);
}

SimReply SimProcess::request(std::string_view method, std::string_view path, std::string_view body,
                             const std::vector<std::string>& headers) const {
  curl_init_once();
  SimReply reply;
  CURL* curl = curl_easy_init();
  if (!curl) return reply;
  const std::string url = web_base() + std::string(path);
  // libcurl expects zero-terminated text, which a `string_view` does not promise, hence the copies
  // of the address and the method.
  const std::string method_text(method);
  curl_slist* list = nullptr;
  for (const auto& header : headers) list = curl_slist_append(list, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method_text.c_str());
  if (method == "POST") {
    // libcurl keeps this pointer without copying, so `body` must live until the transfer is done.
    // The explicit size lets it hold zero bytes or lack a terminator.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20'000L);
  // Keeps libcurl from using signals for its timeouts, which matters in programs with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (tls()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file_.c_str());
  // On a failed transfer the status stays 0, which callers read as no reply, although part of a
  // body may already have been collected.
  if (curl_easy_perform(curl) == CURLE_OK)
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  // The handle refers to this list during the transfer, so it is freed only afterwards.
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return reply;
}

}  // namespace test_support
