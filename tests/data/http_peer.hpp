/*
 * Listens on a plain socket and serves one request per connection. The constructor starts an
 * accept thread, which gives each accepted connection a thread of its own; that thread reads the
 * request, calls the script, stores the request and then sends the answer. Tests read the stored
 * requests and wait for closed clients through one mutex, while an atomic flag tells the threads
 * to end. The destructor sets that flag and joins them, so whatever the script captures must
 * outlive the peer.
 */
#pragma once
// A scripted HTTP/1.1 peer on a free loopback port, for request-core tests: each connection's
// request is recorded, then answered by the test's script (a raw reply, a stall, or a cut).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace data::test {

struct SeenRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Header names compare without regard to case, so this counts repeats however they were spelled.
  int count(std::string_view name) const {
    int n = 0;
    for (auto& [k, v] : headers)
      if (strcasecmp(k.c_str(), std::string(name).c_str()) == 0) ++n;
    return n;
  }
  std::string header(std::string_view name) const {
    for (auto& [k, v] : headers)
      if (strcasecmp(k.c_str(), std::string(name).c_str()) == 0) return v;
    return {};
  }
};

// What to do with one request.
struct Answer {
  // Sent exactly as given, with no framing added, so a script can promise more bytes than it
  // sends; with nothing here and no stall the connection just ends.
  std::string raw;     // bytes written back
  bool stall = false;  // write `raw`, then keep the connection open without writing more
  bool close_after = true;
};

inline std::string reply(int status, std::string_view body = {},
                         const std::vector<std::string>& headers = {}) {
  // With status 200 and body `hi` this gives the status line, `Content-Length: 2`, `Connection:
  // close`, a blank line and `hi`. Entries of `headers` carry no line ending of their own.
  std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  for (auto& h : headers) out += h + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  out += body;
  return out;
}

class HttpPeer {
 public:
  using Script = std::function<Answer(const SeenRequest&)>;

  explicit HttpPeer(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    (void)::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~HttpPeer() {
    // Set before the join, or the accept loop would not end.
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::vector<SeenRequest> requests() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  // Waits until a stalled connection has been closed by the client.
  bool wait_client_closed(std::chrono::milliseconds limit) {
    // The count is never reset, so once a stalled client has closed, later calls return true at
    // once; false means the limit passed first.
    std::unique_lock lock(mutex_);
    return closed_.wait_for(lock, limit, [&] { return client_closed_ > 0; });
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // Wakes every 50 ms even without a client, so that `stop_` is noticed.
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      // Each connection on its own thread, so that a stalled one does not hold up the others.
      connections_.emplace_back([this, fd] { handle(fd); });
    }
    for (auto& connection : connections_) connection.join();
  }

  static bool read_request(int fd, SeenRequest& out) {
    std::string data;
    char buffer[4096];
    std::size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return false;
      auto n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      data.append(buffer, static_cast<std::size_t>(n));
    }
    std::string head = data.substr(0, head_end);
    std::size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    auto sp1 = first.find(' '), sp2 = first.rfind(' ');
    out.method = first.substr(0, sp1);
    // For `GET /x HTTP/1.1` the spaces are at 3 and 6, so the target starts at 4 and is 2 long.
    out.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    std::size_t content_length = 0;
    while (pos < head.size()) {
      std::size_t end = head.find("\r\n", pos);
      if (end == std::string::npos) end = head.size();
      std::string line = head.substr(pos, end - pos);
      auto colon = line.find(':');
      std::string name = line.substr(0, colon);
      std::string value = colon + 1 < line.size() ? line.substr(colon + 1) : "";
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      if (strcasecmp(name.c_str(), "Content-Length") == 0) content_length = std::stoul(value);
      out.headers.emplace_back(name, value);
      pos = end + 2;
    }
    // Part of the body may have arrived with the head; the loop fetches the rest up to
    // Content-Length.
    out.body = data.substr(head_end + 4);
    while (out.body.size() < content_length) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return false;
      auto n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      out.body.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  void handle(int fd) {
    SeenRequest request;
    if (!read_request(fd, request)) {
      ::close(fd);
      return;
    }
    // Runs outside the mutex and on the connection's thread, so scripts for simultaneous
    // connections can overlap and must guard state they share.
    Answer answer = script_(request);
    {
      // Recorded before the answer is sent, so a client that holds its reply finds its request in
      // `requests()`.
      std::lock_guard lock(mutex_);
      seen_.push_back(request);
    }
    ::send(fd, answer.raw.data(), answer.raw.size(), MSG_NOSIGNAL);
    if (answer.stall) {
      // Hold the connection until the client gives up on it (or the peer stops).
      char byte;
      while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
          // Bytes the client still sends are read and dropped; zero or an error from recv means it
          // is gone.
          if (::recv(fd, &byte, 1, 0) <= 0) {
            std::lock_guard lock(mutex_);
            ++client_closed_;
            closed_.notify_all();
            break;
          }
        }
      }
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::thread> connections_;
  std::mutex mutex_;
  std::condition_variable closed_;
  int client_closed_ = 0;
  std::vector<SeenRequest> seen_;
};

}  // namespace data::test
