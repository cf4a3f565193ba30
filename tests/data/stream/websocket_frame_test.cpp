// The frame header both ends of the stream read: flags, opcode and each of the three length forms,
// whole or cut short before the extended length.
#include "data/stream/websocket_frame.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace websocket_frame {
namespace {

// One header as raw bytes and the fields expected from it. The size is the header's own byte count
// without the masking key, so the masked text row expects 2 although four key bytes follow.
struct HeaderRow {
  const char* name;
  std::vector<std::uint8_t> bytes;
  Header expected;
};

TEST(WebsocketFrame, ReadsFlagsOpcodeAndLength) {
  // Extended lengths are big-endian: 0x01, 0x02 reads as 258. In 0x23, bit 0x20 is a reserved flag
  // and the low four bits give opcode 3. The rows cut short still expect the full header size, 4
  // or 10, with length 0, so a size above the bytes at hand tells that more are needed.
  const HeaderRow rows[] = {
      {"final binary, short length", {0x82, 0x05}, {true, false, false, Binary, 2, 5}},
      {"continuation, not final", {0x00, 0x7d}, {false, false, false, Continuation, 2, 125}},
      {"masked text", {0x81, 0x83, 1, 2, 3, 4}, {true, false, true, Text, 2, 3}},
      {"reserved bit and unknown opcode", {0x23, 0x00}, {false, true, false, 3, 2, 0}},
      {"16-bit length", {0x82, 126, 0x01, 0x02}, {true, false, false, Binary, 4, 0x0102}},
      {"64-bit length",
       {0x88, 127, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
       {true, false, false, Close, 10, 0x0102030405060708}},
      {"16-bit length cut short", {0x82, 126, 0x01}, {true, false, false, Binary, 4, 0}},
      {"64-bit length cut short",
       {0x09, 0xff, 0x01, 0x02, 0x03},
       {false, false, true, Ping, 10, 0}},
  };
  for (const HeaderRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Header header = read_header(row.bytes.data(), row.bytes.size());
    EXPECT_EQ(header.fin, row.expected.fin);
    EXPECT_EQ(header.reserved, row.expected.reserved);
    EXPECT_EQ(header.masked, row.expected.masked);
    EXPECT_EQ(header.opcode, row.expected.opcode);
    EXPECT_EQ(header.size, row.expected.size);
    EXPECT_EQ(header.length, row.expected.length);
  }
}

}  // namespace
}  // namespace websocket_frame
