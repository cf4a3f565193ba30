#pragma once
// The header of a websocket frame (RFC 6455, section 5.2), as both ends of the stream read it: the
// client reads the service's frames, the local service reads the client's. Header-only and free of
// dependencies, so that the service uses it without linking any of the client's code. What a
// reader accepts (masking, opcodes, sizes) stays that reader's own rule.
#include <cstddef>
#include <cstdint>

namespace websocket_frame {

enum Opcode : std::uint8_t {
  Continuation = 0,
  Text = 1,
  Binary = 2,
  Close = 8,
  Ping = 9,
  Pong = 10
};

struct Header {
  bool fin = false;
  bool reserved = false;  // any of the three reserved bits, which no agreed extension uses here
  bool masked = false;
  std::uint8_t opcode = 0;   // as sent: it may be none of the above
  std::size_t size = 2;      // bytes of the header up to the masking key: 2, 4 or 10
  std::uint64_t length = 0;  // of the payload; known once `size` bytes are there
};

// Reads the header at the front of `bytes`, of which there are `available`, at least two: the flags
// and the opcode at once, the payload length once `available` reaches `size`.
inline Header read_header(const std::uint8_t* bytes, std::size_t available) {
  Header header;
  header.fin = (bytes[0] & 0x80) != 0;
  header.reserved = (bytes[0] & 0x70) != 0;
  header.opcode = bytes[0] & 0x0f;
  header.masked = (bytes[1] & 0x80) != 0;
  header.length = bytes[1] & 0x7f;
  if (header.length == 126) {
    header.size = 4;
    header.length = 0;
  } else if (header.length == 127) {
    header.size = 10;
    header.length = 0;
  }
  if (available < header.size) return header;
  for (std::size_t i = 2; i < header.size; ++i) header.length = (header.length << 8) | bytes[i];
  return header;
}

}  // namespace websocket_frame
