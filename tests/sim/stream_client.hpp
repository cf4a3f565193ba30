// A blocking websocket client of the service's stream, for its tests and its benchmark.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "proto/stream.pb.h"
#include "tests/support/sim_process.hpp"

namespace sim_test {

struct StreamFrame {
  enum class Kind { Binary, Text, Ping, Pong, Close } kind = Kind::Binary;
  std::string data;
};

class StreamClient {
 public:
  // Connects to the stream of `sim` (throws std::runtime_error when the handshake fails).
  explicit StreamClient(const test_support::SimProcess& sim);
  ~StreamClient();

  // Asks for a grant and sends the authenticate message with these subscription keys.
  void authenticate(const std::vector<std::string>& keys, std::string token_override = {});
  void subscribe(const std::vector<std::string>& keys, bool unsubscribe = false);
  void send(const vantorra::wire::ClientMessage& message);

  // The next frame, or nullopt when none came in time or the connection ended.
  std::optional<StreamFrame> read(std::chrono::milliseconds timeout);
  // The next binary frame decoded (skips heartbeats); nullopt as above.
  std::optional<vantorra::wire::StreamMessage> read_message(std::chrono::milliseconds timeout);
  bool ended() const;
  // Reads for `duration` and returns how many binary frames arrived (for load measurements).
  std::size_t count_frames(std::chrono::milliseconds duration);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  const test_support::SimProcess& sim_;
};

}  // namespace sim_test
