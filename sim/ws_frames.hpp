// Websocket framing after the handshake (RFC 6455): the stream writes its frames in batches,
// one system call for many messages, and reads the few, masked frames a client sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim::ws {

enum Opcode : std::uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

// Appends one unmasked, final server frame.
void append_frame(std::string& out, Opcode opcode, std::string_view payload);

struct Message {
  Opcode opcode = Binary;  // Text, Binary, Close, Ping or Pong
  std::string payload;
};

// Collects client frames into messages; control frames come out as they arrive.
class Reader {
 public:
  static constexpr std::size_t kMaxMessage = 1 << 20;

  void feed(std::string_view bytes) { input_.append(bytes); }
  // The next complete message, nullopt when more bytes are needed. `error` is set for a
  // violation (unmasked frame, oversized message, stray continuation), after which the
  // connection must end.
  std::optional<Message> next();
  bool error() const { return error_; }

 private:
  std::string input_;
  std::string partial_;
  std::optional<Opcode> partial_opcode_;
  bool error_ = false;
};

}  // namespace sim::ws
