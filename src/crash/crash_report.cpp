#include "src/crash/crash_report.hpp"

#include <curl/curl.h>
#include <cxxabi.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <typeinfo>

#include "platform/folders.hpp"
#include "platform/random.hpp"
#include "platform/thread_start.hpp"

namespace crash {

const std::string& Proxies::for_url(std::string_view url) const {
  return url.starts_with("https:") ? https : http;
}

Proxies proxies_from_environment(const std::function<const char*(const char*)>& getenv) {
  auto first = [&](const char* a, const char* b) -> std::string {
    for (const char* name : {a, b})
      if (const char* v = getenv(name); v && *v) return v;
    return {};
  };
  Proxies p;
  p.http = first("HTTP_PROXY", "http_proxy");
  p.https = first("HTTPS_PROXY", "https_proxy");
  if (p.https.empty()) p.https = p.http;
  return p;
}

nlohmann::json envelope(const Config& config, const Report& report, std::string_view event_id,
                        double unix_seconds) {
  return {
      {"event_id", event_id},
      {"timestamp", unix_seconds},
      {"platform", "native"},
      {"level", report.level},
      {"release", report.release.empty() ? config.release : report.release},
      {"environment", config.environment},
      {"exception", {{"values", {{{"type", report.type}, {"value", report.value}}}}}},
  };
}

namespace {

std::string new_event_id() {
  std::array<std::byte, 16> bytes{};
  platform::random_bytes(bytes);
  std::string id;
  for (std::byte b : bytes) id += fmt::format("{:02x}", static_cast<unsigned>(b));
  return id;
}

double now_unix_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) { return size * count; }

}  // namespace

Sender curl_sender() {
  return [](const std::string& url, const std::string& proxy, const std::string& body,
            std::chrono::milliseconds timeout) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    // The proxy comes from our own reading of the environment; "" turns curl's own off.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard_body);
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return code == CURLE_OK && status >= 200 && status < 300;
  };
}

// ---- the client ----

struct Client::State {
  Config config;
  Proxies proxies;
  Sender sender;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> queue;  // envelopes as JSON text
  bool sending = false;
  bool stopping = false;
  std::thread thread;

  void run() {
    platform::on_thread_start();
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || !queue.empty(); });
      if (stopping) return;
      std::string body = std::move(queue.front());
      queue.pop_front();
      sending = true;
      lock.unlock();
      const std::string& url = config.destination;
      sender(url, proxies.for_url(url), body, std::chrono::seconds(30));
      lock.lock();
      sending = false;
      changed.notify_all();
    }
  }
};

Client::Client(Config config, Proxies proxies, Sender sender) : state_(std::make_shared<State>()) {
  state_->config = std::move(config);
  state_->proxies = std::move(proxies);
  state_->sender = std::move(sender);
  if (enabled()) state_->thread = std::thread([s = state_] { s->run(); });
}

Client::~Client() { close(state_->config.shutdown_timeout); }

const Config& Client::config() const { return state_->config; }
bool Client::enabled() const { return !state_->config.destination.empty(); }

void Client::capture(const Report& report) {
  if (!enabled() || state_->config.sample_rate <= 0) return;
  const double when = report.unix_seconds.value_or(now_unix_seconds());
  auto body = envelope(state_->config, report, new_event_id(), when).dump();
  std::lock_guard lock(state_->mutex);
  if (state_->stopping) return;
  state_->queue.push_back(std::move(body));
  state_->changed.notify_all();
}

bool Client::close(std::chrono::milliseconds timeout) {
  if (!state_->thread.joinable()) return true;
  bool drained;
  {
    std::unique_lock lock(state_->mutex);
    drained = state_->changed.wait_for(lock, timeout,
                                       [&] { return state_->queue.empty() && !state_->sending; });
    state_->stopping = true;
    state_->changed.notify_all();
  }
  // A send still running past the time-out is left to finish on its own: the process is ending.
  if (drained) {
    state_->thread.join();
  } else {
    state_->thread.detach();
  }
  return drained;
}

// ---- the spool of fatal signals ----

namespace {

constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

const char* signal_name(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "signal";
  }
}

constexpr std::size_t kMaxRelease = 64;
using RecordBuffer = char[128];

std::size_t append_decimal(char* out, std::uint64_t value) {
  char digits[20];
  std::size_t d = 0;
  do {
    digits[d++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  std::size_t n = 0;
  while (d) out[n++] = digits[--d];
  return n;
}

// Written by the handler: "signal <n> <unix milliseconds> <release>\n", formatted without the
// C library. The release keeps no spaces nor control bytes, so the record stays one line of
// three fields.
std::size_t format_record(int signal, std::int64_t unix_millis, std::string_view release,
                          RecordBuffer& out) {
  static constexpr char kPrefix[] = "signal ";
  std::size_t n = 0;
  for (const char* p = kPrefix; *p; ++p) out[n++] = *p;
  n += append_decimal(out + n, signal < 0 ? 0u : static_cast<unsigned>(signal));
  out[n++] = ' ';
  n += append_decimal(out + n, unix_millis < 0 ? 0u : static_cast<std::uint64_t>(unix_millis));
  out[n++] = ' ';
  std::size_t kept = 0;
  for (char c : release)
    if (c > ' ' && c < 0x7f && kept++ < kMaxRelease) out[n++] = c;
  out[n++] = '\n';
  return n;
}

volatile std::sig_atomic_t g_spool_fd = -1;
// The release as the handler records it, copied at installation: the handler may not allocate.
char g_release[kMaxRelease];
std::size_t g_release_size = 0;
Client* g_client = nullptr;

extern "C" void on_fatal_signal(int signal) {
  // Only async-signal-safe calls here: clock_gettime(2), write(2), signal(2), raise(3).
  int fd = g_spool_fd;
  if (fd >= 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t millis = std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
    RecordBuffer record;
    std::size_t n = format_record(signal, millis, {g_release, g_release_size}, record);
    ssize_t ignored = ::write(fd, record, n);
    (void)ignored;
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

[[noreturn]] void on_terminate() {
  if (g_client) {
    std::string type = "unknown";
    if (const std::type_info* t = abi::__cxa_current_exception_type()) {
      int status = 0;
      char* readable = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
      type = status == 0 && readable ? readable : t->name();
      std::free(readable);
    }
    g_client->capture({"fatal", type, "uncaught exception"});
    g_client->close(g_client->config().shutdown_timeout);
  }
  // The abort that follows is this report's, not a second crash.
  g_spool_fd = -1;
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

void install_handlers(const std::filesystem::path& spool, std::string_view release) {
  if (!spool.empty()) {
    // The folders are the user's alone, as the settings folder is; a failure shows as no spool.
    (void)platform::create_private_folders(spool.parent_path());
    g_spool_fd = ::open(spool.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  g_release_size = std::min(release.size(), sizeof g_release);
  std::copy_n(release.begin(), g_release_size, g_release);
  // The handler runs on a stack of its own (platform/thread_start.hpp); every other thread the
  // program starts gets one as it starts.
  platform::on_thread_start();
  struct sigaction action {};
  action.sa_handler = &on_fatal_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int s : kFatalSignals) sigaction(s, &action, nullptr);
  std::set_terminate(&on_terminate);
}

}  // namespace

std::string spool_record(int signal, std::int64_t unix_millis, std::string_view release) {
  RecordBuffer record;
  return std::string(record, format_record(signal, unix_millis, release, record));
}

std::vector<Report> take_spooled(const std::filesystem::path& spool) {
  std::vector<Report> reports;
  std::ifstream in(spool);
  if (!in) return reports;
  std::string line;
  // Bounded: a spool of a thousand crashes is reported as its first hundred.
  while (reports.size() < 100 && std::getline(in, line)) {
    // "signal <number> <milliseconds> <release>"; records of older builds hold the signal alone.
    // A number out of range makes the record unreadable rather than a made-up value.
    std::istringstream fields(line);
    std::string tag;
    int signal = 0;
    if (!(fields >> tag >> signal) || tag != "signal") continue;
    Report report{"fatal", signal_name(signal), "fatal signal"};
    long long millis = 0;
    if (fields >> millis) {
      report.unix_seconds = static_cast<double>(millis) / 1000;
      std::string release;
      if (fields >> release) report.release = release.substr(0, kMaxRelease);
    }
    reports.push_back(std::move(report));
  }
  in.close();
  std::ofstream truncate(spool, std::ios::trunc);
  return reports;
}

void Guard::close() {
  if (!client_) return;
  client_->close(client_->config().shutdown_timeout);
  client_ = nullptr;
}

Guard init(Config config) {
  // One client for the life of the process; the handlers reach it through a global.
  static std::optional<Client> client;
  if (client) return Guard();
  auto spool = config.spool;
  auto earlier = spool.empty() ? std::vector<Report>{} : take_spooled(spool);
  client.emplace(std::move(config), proxies_from_environment(&std::getenv), curl_sender());
  if (!client->enabled()) return Guard();
  for (const auto& report : earlier) client->capture(report);
  g_client = &*client;
  install_handlers(spool, client->config().release);
  return Guard(&*client);
}

}  // namespace crash
