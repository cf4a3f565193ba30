// The websocket frame parser: messages in place whatever the read boundaries, fragments
// assembled around control frames, and every malformed frame a protocol error.
#include "data/stream/frame_reader.hpp"

#include <gtest/gtest.h>

#include <boost/beast/websocket/error.hpp>
#include <string>

namespace stream::connection {
namespace {

using Bytes = std::vector<std::uint8_t>;
using boost::beast::websocket::error;
using Kind = WebsocketMessage::Kind;

// One unmasked frame as a server writes it.
Bytes frame(std::uint8_t first, std::size_t size, std::uint8_t fill = 0x61) {
  Bytes out;
  // Ten is the longest header: the first byte, the 127 marker and eight length bytes.
  out.reserve(size + 10);
  out.push_back(first);
  // The length goes in the shortest form that holds it, high byte first: up to 125 it is the
  // second byte itself, 126 announces two more bytes and 127 eight. So 126 is written as 126, 0,
  // 126, and 70'000 (0x11170) as 127, five zeros, 0x01, 0x11, 0x70.
  if (size < 126) {
    out.push_back(static_cast<std::uint8_t>(size));
  } else if (size < 65536) {
    out.insert(out.end(),
               {126, static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
  } else {
    out.push_back(127);
    for (int shift = 56; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(size >> shift));
  }
  out.insert(out.end(), size, fill);
  return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// What one feed produced. Only payload sizes are kept, and messages completed before an error stay
// listed beside it; the error is unset when the bytes simply ran out.
struct Seen {
  std::vector<std::pair<Kind, std::size_t>> messages;
  boost::system::error_code error;
};

// Feeds `bytes` in reads of at most `chunk` bytes and takes every message.
Seen feed(const Bytes& bytes, std::size_t chunk, std::size_t limit = 1 << 20) {
  FrameReader reader(64, limit);
  Seen seen;
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    auto space = reader.space();
    // A read is cut to the space offered, so even a huge chunk goes in piecewise. The reader has
    // to offer some space each round or the offset would stop moving.
    const std::size_t size = std::min({chunk, space.size(), bytes.size() - offset});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), size, space.begin());
    reader.received(size);
    offset += size;
    // One read may complete several messages or none; an empty optional means more bytes are
    // needed.
    for (;;) {
      auto message = reader.next();
      if (!message) {
        seen.error = message.error();
        return seen;
      }
      if (!*message) break;
      seen.messages.emplace_back((*message)->kind, (*message)->payload.size());
    }
  }
  return seen;
}

TEST(FrameReader, MessagesComeWholeWhateverTheReadBoundaries) {
  const Bytes stream =
      join({frame(0x82, 1), frame(0x82, 125), frame(0x82, 126), frame(0x82, 70'000), frame(0x81, 3),
            frame(0x89, 4), frame(0x8a, 0), frame(0x88, 2)});
  const std::vector<std::pair<Kind, std::size_t>> expected = {
      {Kind::Binary, 1}, {Kind::Binary, 125}, {Kind::Binary, 126}, {Kind::Binary, 70'000},
      {Kind::Text, 3},   {Kind::Ping, 4},     {Kind::Pong, 0},     {Kind::Close, 2}};
  // One byte per read splits every header, 64 equals the first argument given to the reader, and
  // the last chunk exceeds the whole stream of 70'287 bytes.
  for (std::size_t chunk :
       {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1} << 20}) {
    SCOPED_TRACE(chunk);
    const Seen seen = feed(stream, chunk);
    EXPECT_FALSE(seen.error);
    EXPECT_EQ(seen.messages, expected);
  }
}

TEST(FrameReader, FragmentsAreAssembledAroundControlFrames) {
  // 0x02 lacks the final bit 0x80, so it opens a binary message that 0x00 continues and 0x80 ends:
  // 100 + 50 + 7 = 157. The ping is complete before that, so it comes out first.
  const Bytes stream = join(
      {frame(0x02, 100, 1), frame(0x89, 1), frame(0x00, 50, 2), frame(0x80, 7, 3), frame(0x82, 2)});
  const Seen seen = feed(stream, 9);
  EXPECT_FALSE(seen.error);
  EXPECT_EQ(seen.messages, (std::vector<std::pair<Kind, std::size_t>>{
                               {Kind::Ping, 1}, {Kind::Binary, 157}, {Kind::Binary, 2}}));
}

TEST(FrameReader, MalformedFramesAreProtocolErrors) {
  struct Row {
    const char* name;
    Bytes bytes;
    error expected;
  };
  const Row rows[] = {
      {"masked", {0x82, 0x81, 1, 2, 3, 4, 0}, error::bad_masked_frame},
      {"reserved bit", {0xc2, 0x00}, error::bad_reserved_bits},
      {"unknown opcode", {0x83, 0x00}, error::bad_opcode},
      {"fragmented ping", {0x09, 0x00}, error::bad_control_fragment},
      {"long ping", frame(0x89, 126), error::bad_control_size},
      {"continuation first", frame(0x80, 1), error::bad_continuation},
      {"message inside a message", join({frame(0x02, 1), frame(0x82, 1)}), error::bad_data_frame},
      {"over the limit", frame(0x82, 1001), error::message_too_big},
      {"fragments over the limit", join({frame(0x02, 600), frame(0x80, 401)}),
       error::message_too_big},
      {"64-bit length",
       {0x82, 127, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
       error::message_too_big},
  };
  // Both size rows pass the limit of 1000 by one byte, 1001 alone and 600 + 401 together. The
  // 64-bit row carries no payload, so its error must come from the length alone.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Seen seen = feed(row.bytes, 3, 1000);
    EXPECT_EQ(seen.error, make_error_code(row.expected));
  }
}

}  // namespace
}  // namespace stream::connection
