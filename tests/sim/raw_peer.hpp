// A raw TCP peer of the service for abuse tests: it writes exactly the bytes a test wants
// (masked websocket frames, broken HTTP) and reads what comes back, with deadlines.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/sim_process.hpp"

namespace sim_test {

class RawPeer {
 public:
  // Connects to the service; `receive_buffer` > 0 shrinks the socket's receive buffer first.
  explicit RawPeer(std::uint16_t port, int receive_buffer = 0);
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  // Sends the upgrade request of the stream and reads the reply head; true on 101.
  bool upgrade();
  // The stream's access, as the service grants it (throws when it does not).
  struct Grant {
    std::string token, nonce;
  };
  static Grant grant(const test_support::SimProcess& sim);
  // Authenticates with a fresh grant, or with `grant`, and subscribes to `keys` in the same
  // message.
  void authenticate(const test_support::SimProcess& sim, const std::vector<std::string>& keys);
  void authenticate(const Grant& grant, const std::vector<std::string>& keys);

  // Writes all of `bytes`; false when the connection is gone.
  bool send(std::string_view bytes);
  // One masked client frame.
  static std::string frame(std::uint8_t first_byte, std::string_view payload);

  // Bytes that arrive within `timeout` (empty when none came); `ended` tells whether the
  // service closed or reset the connection.
  std::string receive(std::chrono::milliseconds timeout);
  bool ended() const { return ended_; }
  // Reads until the service ends the connection or `limit` passes; true when it ended. The
  // bytes read go to `seen` when given.
  bool wait_for_end(std::chrono::milliseconds limit, std::string* seen = nullptr);

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::uint16_t port_;
  bool ended_ = false;
};

struct ServerFrame {
  std::uint8_t opcode = 0;
  std::string payload;
};
// Splits the unmasked server frames at the front of `bytes` off; stops at an incomplete one.
std::vector<ServerFrame> take_frames(std::string& bytes);

// Resident memory of a process in bytes (/proc/PID/status).
std::size_t resident_bytes(int pid);

}  // namespace sim_test
