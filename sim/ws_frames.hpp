// Websocket framing after the handshake (RFC 6455): the stream writes its frames in batches,
// one system call for many messages, and reads the few, masked frames a client sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/stream/websocket_frame.hpp"

namespace sim::ws {

using Opcode = websocket_frame::Opcode;
using enum websocket_frame::Opcode;

// Appends one unmasked, final server frame.
void append_frame(std::string& out, Opcode opcode, std::string_view payload);

struct Message {
  Opcode opcode = Binary;  // Text, Binary, Close, Ping or Pong
  std::string payload;
};

// Close codes the reader reports a violation with.
inline constexpr std::uint16_t kProtocolError = 1002;
inline constexpr std::uint16_t kInvalidData = 1007;  // text that is not UTF-8
inline constexpr std::uint16_t kTooBig = 1009;

// A Close frame's payload: the status code, big-endian.
std::string close_payload(std::uint16_t code);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool valid_utf8(std::string_view text);

// Collects client frames into messages; control frames come out as they arrive.
class Reader {
 public:
  static constexpr std::size_t kMaxMessage = 1 << 20;

  void feed(std::string_view bytes) { input_.append(bytes); }
  // The next complete message, nullopt when more bytes are needed. `error` is set for a
  // violation (unmasked frame, reserved bit or opcode, oversized message, stray continuation,
  // text that is not UTF-8, malformed Close or one with a status code a peer may not send), after
  // which the connection must end with a Close carrying `close_code`.
  std::optional<Message> next();
  bool error() const { return close_code_ != 0; }
  std::uint16_t close_code() const { return close_code_; }

 private:
  std::optional<Message> fail(std::uint16_t code) {
    close_code_ = code;
    return std::nullopt;
  }

  std::string input_;
  std::string partial_;
  std::optional<Opcode> partial_opcode_;
  std::uint16_t close_code_ = 0;
};

}  // namespace sim::ws
