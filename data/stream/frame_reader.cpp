/*
 * Cuts whole websocket messages out of a buffer that the caller fills. Unparsed bytes lie between
 * `begin_` and `end_`: `space` makes room behind them, `received` advances `end_`, and `next`
 * moves `begin_` past each complete frame. An incomplete frame stays in place, its size left in
 * `needed_` for the following `space` call. Split messages gather in `fragments_` while
 * `fragmented_` is set.
 */
#include "data/stream/frame_reader.hpp"

#include <boost/beast/websocket/error.hpp>
#include <cstring>

#include "data/stream/websocket_frame.hpp"

namespace stream::connection {
namespace {

using boost::beast::websocket::error;
namespace ws = websocket_frame;

}  // namespace

FrameReader::FrameReader(std::size_t read_size, std::size_t message_limit)
    : read_size_(read_size), message_limit_(message_limit), buffer_(read_size) {}

std::span<std::uint8_t> FrameReader::space() {
  if (begin_ == end_) {
    begin_ = end_ = 0;
    // A frame larger than a read made the buffer grow; it goes back to its size once empty.
    if (buffer_.size() > read_size_) {
      buffer_.resize(read_size_);
      buffer_.shrink_to_fit();
    }
  } else if (begin_ > 0 && (end_ == buffer_.size() || needed_ > buffer_.size() - begin_)) {
    // Only the start of a frame is left: moved to the front (a few bytes at most, normally).
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Grows once to the full size of a large frame, so its remaining bytes can arrive without
  // repeated resizing.
  if (needed_ > buffer_.size() - begin_) buffer_.resize(begin_ + needed_);
  // Keeps the returned span from being empty when the unparsed bytes fill the buffer.
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() + read_size_);
  return {buffer_.data() + end_, buffer_.size() - end_};
}

std::expected<std::optional<FrameReader::Message>, boost::system::error_code> FrameReader::next() {
  // Fragments are taken in a loop, not by recursion: a peer can send any number of them.
  for (;;) {
    const std::size_t available = end_ - begin_;
    const std::uint8_t* bytes = buffer_.data() + begin_;
    if (available < 2) return std::nullopt;
    const ws::Header header = ws::read_header(bytes, available);
    if (header.reserved) return std::unexpected(make_error_code(error::bad_reserved_bits));
    if (header.masked) return std::unexpected(make_error_code(error::bad_masked_frame));
    if (available < header.size) return std::nullopt;
    const bool control = (header.opcode & 0x08) != 0;
    if (control && !header.fin)
      return std::unexpected(make_error_code(error::bad_control_fragment));
    if (control && header.length > 125)
      return std::unexpected(make_error_code(error::bad_control_size));
    const std::size_t assembled = fragmented_ ? fragments_.size() : 0;
    // With a limit of 1000 and 600 bytes assembled, a further fragment may hold 400. Each fragment
    // passed this check, so the subtraction cannot wrap. It also runs before the length is added
    // to the header size below.
    if (!control && header.length > message_limit_ - assembled)
      return std::unexpected(make_error_code(error::message_too_big));
    const std::size_t frame = header.size + static_cast<std::size_t>(header.length);
    if (available < frame) {
      needed_ = frame;
      return std::nullopt;
    }
    // The frame is consumed before its payload is looked at; `payload` still points at its bytes,
    // which stay put until `space` moves or resizes the buffer.
    needed_ = 0;
    begin_ += frame;
    const std::span<const std::uint8_t> payload(bytes + header.size,
                                                static_cast<std::size_t>(header.length));

    switch (header.opcode) {
      case ws::Text:
      case ws::Binary: {
        // A new data message may not begin while another is being assembled; control frames may
        // come in between and leave the fragments alone.
        if (fragmented_) return std::unexpected(make_error_code(error::bad_data_frame));
        const auto kind = header.opcode == ws::Text ? WebsocketMessage::Kind::Text
                                                    : WebsocketMessage::Kind::Binary;
        if (header.fin) return Message{kind, payload};
        fragmented_ = kind;
        fragments_.assign(payload.begin(), payload.end());
        continue;
      }
      case ws::Continuation: {
        if (!fragmented_) return std::unexpected(make_error_code(error::bad_continuation));
        fragments_.insert(fragments_.end(), payload.begin(), payload.end());
        if (!header.fin) continue;
        const auto kind = *fragmented_;
        // Only the marker is cleared: the returned payload views `fragments_`, whose bytes remain
        // until the next fragmented message overwrites them.
        fragmented_.reset();
        return Message{kind, fragments_};
      }
      case ws::Close:
        return Message{WebsocketMessage::Kind::Close, payload};
      case ws::Ping:
        return Message{WebsocketMessage::Kind::Ping, payload};
      case ws::Pong:
        return Message{WebsocketMessage::Kind::Pong, payload};
      default:
        return std::unexpected(make_error_code(error::bad_opcode));
    }
  }
}

}  // namespace stream::connection
