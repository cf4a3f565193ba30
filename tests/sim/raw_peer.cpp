/*
 * Talks to the service over a bare loopback socket, so that a test decides on each byte sent and
 * sees each byte received. The constructor connects, upgrade turns the connection into a
 * websocket, and authenticate then sends its protobuf message as one masked frame. The reading
 * methods share ended_: once a read meets the end of the connection or an error, they stop
 * touching the socket. Received bytes stay raw until take_frames cuts them into frames.
 */
#include "tests/sim/raw_peer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "data/stream/websocket_frame.hpp"
#include "proto/stream.pb.h"
#include "tests/sim/client_frame.hpp"

namespace sim_test {

RawPeer::RawPeer(std::uint16_t port, int receive_buffer) : port_(port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) throw std::runtime_error("socket failed");
  // Set before connect, because the handshake already advertises a receive window based on this
  // buffer.
  if (receive_buffer > 0)
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("connect failed");
  // Small frames leave at once instead of waiting to be joined with later ones.
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

RawPeer::~RawPeer() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawPeer::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and kill the test
    // process. The kernel may take only part of the bytes, hence the loop.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string RawPeer::frame(std::uint8_t first_byte, std::string_view payload) {
  return client_frame(first_byte, payload);
}

// Does at most one recv, so one call yields up to 65536 bytes and the rest waits for the next. An
// empty result means a timeout or the end; ended_ tells them apart.
std::string RawPeer::receive(std::chrono::milliseconds timeout) {
  std::string out;
  if (ended_) return out;
  pollfd ready{fd_, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return out;
  char buffer[65536];
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  if (n <= 0)
    ended_ = true;
  else
    out.assign(buffer, static_cast<std::size_t>(n));
  return out;
}

bool RawPeer::wait_for_end(std::chrono::milliseconds limit, std::string* seen) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ended_ && std::chrono::steady_clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is cut to whole milliseconds and may be 0, or negative once the deadline has
    // just passed. A negative timeout would make poll wait forever, so at least 1 ms is passed.
    std::string bytes = receive(std::max(left, std::chrono::milliseconds(1)));
    if (seen) *seen += bytes;
  }
  return ended_;
}

bool RawPeer::upgrade() {
  const std::string request =
      "GET /connect?format=protobuf HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  if (!send(request)) return false;
  std::string head;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (head.find("\r\n\r\n") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline && !ended_) {
    // One byte at a time, so nothing after the head is taken.
    pollfd ready{fd_, POLLIN, 0};
    // Waits in steps of 100 ms, so that the loop gets to check its five-second deadline.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char c;
    if (::recv(fd_, &c, 1, 0) != 1)
      ended_ = true;
    else
      head.push_back(c);
  }
  return head.starts_with("HTTP/1.1 101");
}

RawPeer::Grant RawPeer::grant(const test_support::SimProcess& sim) {
  const auto grant =
      nlohmann::json::parse(sim.get("/internal/stream/auth?view=native-prototype").body);
  return {grant.at("token").get<std::string>(), grant.at("nonce").get<std::string>()};
}

void RawPeer::authenticate(const test_support::SimProcess& sim,
                           const std::vector<std::string>& keys) {
  authenticate(grant(sim), keys);
}

void RawPeer::authenticate(const Grant& grant, const std::vector<std::string>& keys) {
  vantorra::wire::ClientMessage message;
  auto* auth = message.mutable_authenticate();
  for (const auto& key : keys)
    auth->mutable_session_request()
        ->add_subscriptions()
        ->mutable_stream_subscription()
        ->set_resource(key);
  auth->set_token(grant.token);
  auth->set_nonce(grant.nonce);
  // 0x82 is the final-fragment bit plus opcode 2, a complete binary message.
  send(frame(0x82, message.SerializeAsString()));
}

std::vector<ServerFrame> take_frames(std::string& bytes) {
  std::vector<ServerFrame> frames;
  std::size_t at = 0;
  for (;;) {
    if (bytes.size() - at < 2) break;
    const auto frame = websocket_frame::read_header(
        reinterpret_cast<const std::uint8_t*>(bytes.data() + at), bytes.size() - at);
    // With the bytes 82 03 61 62 the header takes 2 and announces 3, but only 4 of the 5 are
    // there, so the loop stops.
    if (bytes.size() - at < frame.size + frame.length) break;
    frames.push_back({frame.opcode, bytes.substr(at + frame.size, frame.length)});
    at += frame.size + frame.length;
  }
  // Only whole frames are removed, so a caller can append later bytes to the rest and call again.
  bytes.erase(0, at);
  return frames;
}

std::size_t resident_bytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The kernel reports this value in kB: "VmRSS: 1234 kB" gives 1234 * 1024 = 1263616. A process
  // that is gone gives 0.
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

}  // namespace sim_test
