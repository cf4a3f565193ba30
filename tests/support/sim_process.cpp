#include "tests/support/sim_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include <curl/curl.h>

extern char** environ;

namespace test_support {
namespace {

constexpr int kStartTimeoutMs = 20'000;

// Reads one line from `fd`, waiting at most until `deadline`.
bool read_line(int fd, std::string& line, std::chrono::steady_clock::time_point deadline) {
  line.clear();
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    line.push_back(c);
  }
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* out) {
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!line.empty()) static_cast<std::vector<std::string>*>(out)->push_back(std::move(line));
  return size * count;
}

void curl_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

SimProcess::SimProcess(std::vector<std::string> args) : args_(std::move(args)) {
  int out_pipe[2], in_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(in_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("vantorra-sim: pipe failed");

  std::vector<std::string> argv_text{VANTORRA_SIM_EXECUTABLE, "--port", "0", "--exit-with-stdin"};
  argv_text.insert(argv_text.end(), args_.begin(), args_.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  if (spawned != 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    throw std::runtime_error(std::string("vantorra-sim: cannot start: ") + std::strerror(spawned));
  }
  pid_ = pid;
  stdin_fd_ = in_pipe[1];

  // First line: "vantorra-sim listening on 127.0.0.1:PORT"; in TLS mode then "ca-file PATH".
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  std::string line;
  const std::string_view marker = "listening on 127.0.0.1:";
  if (!read_line(out_pipe[0], line, deadline) || line.find(marker) == std::string::npos) {
    ::close(out_pipe[0]);
    throw std::runtime_error("vantorra-sim did not start (first line: \"" + line + "\")");
  }
  const std::string port_text = line.substr(line.find(marker) + marker.size());
  std::from_chars(port_text.data(), port_text.data() + port_text.size(), port_);
  for (const auto& a : args_) {
    if (a != "--tls") continue;
    if (!read_line(out_pipe[0], line, deadline) || !line.starts_with("ca-file ")) {
      ::close(out_pipe[0]);
      throw std::runtime_error("vantorra-sim did not name its CA file");
    }
    ca_file_ = line.substr(8);
  }
  const int out_fd = out_pipe[0];
  drain_ = std::thread([out_fd] {
    char buffer[4096];
    while (::read(out_fd, buffer, sizeof buffer) > 0) {
    }
    ::close(out_fd);
  });
}

SimProcess::~SimProcess() {
  if (stdin_fd_ >= 0) ::close(stdin_fd_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (drain_.joinable()) drain_.join();
}

std::string SimProcess::web_base() const {
  return std::string(tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}
std::string SimProcess::api_base() const { return web_base() + "/v2"; }
std::string SimProcess::stream_endpoint() const {
  return std::string(tls() ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port_);
}
std::string SimProcess::stream_url() const { return stream_endpoint() + "/connect?format=protobuf"; }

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
  if (reply.status != 200 || at == std::string::npos) throw std::runtime_error("vantorra-sim: no code: " + reply.body);
  return reply.body.substr(at + 8, 6);
}

SimReply SimProcess::get(std::string_view path, std::vector<std::string> headers) const {
  return request("GET", path, {}, headers);
}

SimReply SimProcess::post(std::string_view path, std::string_view body, std::vector<std::string> headers) const {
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
  const std::string method_text(method);
  curl_slist* list = nullptr;
  for (const auto& header : headers) list = curl_slist_append(list, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method_text.c_str());
  if (method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20'000L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (tls()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file_.c_str());
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return reply;
}

}  // namespace test_support
