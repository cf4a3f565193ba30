#pragma once
// The server's side of the websocket, parsed straight from the socket's bytes. Socket reads go
// into one receive buffer that is reused from read to read and large enough to take many frames
// at once; each message is handed out in place, without a copy. Only a message that the server
// splits into fragments is assembled, in a buffer of its own.
//
//   auto space = reader.space();                  // read from the socket into this
//   reader.received(bytes_read);
//   while (auto message = reader.next()) { ... }  // nullopt inside: more bytes needed
//
// Server frames are never masked and no extension is agreed, so either is a protocol error, as
// are unknown opcodes, fragmented or long control frames, and a message beyond the limit.
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "data/stream/event.hpp"

namespace stream::connection {

class FrameReader {
 public:
  struct Message {
    WebsocketMessage::Kind kind;
    std::span<const std::uint8_t> payload;  // valid until the next call of `next` or `space`
  };

  // `read_size`: how much one socket read may take; `message_limit`: the largest message.
  FrameReader(std::size_t read_size, std::size_t message_limit);

  // Where the next socket read writes: never empty, and large enough for the rest of the frame
  // being read when it is larger than a read.
  std::span<std::uint8_t> space();
  void received(std::size_t size) { end_ += size; }

  // The next whole message, nullopt when more bytes are needed, or the protocol error that ends
  // the connection.
  std::expected<std::optional<Message>, boost::system::error_code> next();

 private:
  std::size_t read_size_;
  std::size_t message_limit_;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;   // the first byte not yet parsed
  std::size_t end_ = 0;     // one past the last byte read
  std::size_t needed_ = 0;  // the size of the incomplete frame at `begin_`, once its header is read
  std::vector<std::uint8_t> fragments_;
  std::optional<WebsocketMessage::Kind> fragmented_;  // the kind of the message being assembled
};

}  // namespace stream::connection
