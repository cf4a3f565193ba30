#include "data/stream/frame_reader.hpp"

#include <boost/beast/websocket/error.hpp>
#include <cstring>

namespace stream::connection {
namespace {

using boost::beast::websocket::error;

enum Opcode : std::uint8_t {
  kContinuation = 0,
  kText = 1,
  kBinary = 2,
  kClose = 8,
  kPing = 9,
  kPong = 10
};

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
  if (needed_ > buffer_.size() - begin_) buffer_.resize(begin_ + needed_);
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() + read_size_);
  return {buffer_.data() + end_, buffer_.size() - end_};
}

std::expected<std::optional<FrameReader::Message>, boost::system::error_code> FrameReader::next() {
  // Fragments are taken in a loop, not by recursion: a peer can send any number of them.
  for (;;) {
    const std::size_t available = end_ - begin_;
    const std::uint8_t* bytes = buffer_.data() + begin_;
    if (available < 2) return std::nullopt;
    const bool fin = (bytes[0] & 0x80) != 0;
    const std::uint8_t opcode = bytes[0] & 0x0f;
    if ((bytes[0] & 0x70) != 0) return std::unexpected(make_error_code(error::bad_reserved_bits));
    if ((bytes[1] & 0x80) != 0) return std::unexpected(make_error_code(error::bad_masked_frame));
    std::uint64_t length = bytes[1] & 0x7f;
    std::size_t header = 2;
    if (length == 126) {
      if (available < 4) return std::nullopt;
      length = (std::uint64_t{bytes[2]} << 8) | bytes[3];
      header = 4;
    } else if (length == 127) {
      if (available < 10) return std::nullopt;
      length = 0;
      for (int i = 2; i < 10; ++i) length = (length << 8) | bytes[i];
      header = 10;
    }
    const bool control = (opcode & 0x08) != 0;
    if (control && !fin) return std::unexpected(make_error_code(error::bad_control_fragment));
    if (control && length > 125) return std::unexpected(make_error_code(error::bad_control_size));
    const std::size_t assembled = fragmented_ ? fragments_.size() : 0;
    if (!control && length > message_limit_ - assembled)
      return std::unexpected(make_error_code(error::message_too_big));
    const std::size_t frame = header + static_cast<std::size_t>(length);
    if (available < frame) {
      needed_ = frame;
      return std::nullopt;
    }
    needed_ = 0;
    begin_ += frame;
    const std::span<const std::uint8_t> payload(bytes + header, static_cast<std::size_t>(length));

    switch (opcode) {
      case kText:
      case kBinary: {
        if (fragmented_) return std::unexpected(make_error_code(error::bad_data_frame));
        const auto kind =
            opcode == kText ? WebsocketMessage::Kind::Text : WebsocketMessage::Kind::Binary;
        if (fin) return Message{kind, payload};
        fragmented_ = kind;
        fragments_.assign(payload.begin(), payload.end());
        continue;
      }
      case kContinuation: {
        if (!fragmented_) return std::unexpected(make_error_code(error::bad_continuation));
        fragments_.insert(fragments_.end(), payload.begin(), payload.end());
        if (!fin) continue;
        const auto kind = *fragmented_;
        fragmented_.reset();
        return Message{kind, fragments_};
      }
      case kClose:
        return Message{WebsocketMessage::Kind::Close, payload};
      case kPing:
        return Message{WebsocketMessage::Kind::Ping, payload};
      case kPong:
        return Message{WebsocketMessage::Kind::Pong, payload};
      default:
        return std::unexpected(make_error_code(error::bad_opcode));
    }
  }
}

}  // namespace stream::connection
