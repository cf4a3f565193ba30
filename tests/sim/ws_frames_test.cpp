/*
 * Exercises WebSocket framing from both ends: append_frame writes server frames into a string,
 * while Reader takes client bytes through feed and hands out whole messages through next. The
 * reader tests build their input with client_frame, apart from one raw unmasked frame; its first
 * argument is the frame's opening byte, holding the final bit 0x80, the reserved bits and the
 * opcode. Each input gets a fresh Reader, so an error in one case cannot colour another.
 */
#include "sim/ws_frames.hpp"

#include <gtest/gtest.h>

#include "tests/sim/client_frame.hpp"

namespace {

using sim_test::client_frame;

// The sizes sit on both sides of each change in length encoding: up to 125 fits in the second
// header byte, 126 to 65535 takes two more bytes, and 65536 takes eight, hence headers of 2, 4 and
// 10 bytes.
TEST(WsFrames, ServerFramesCarryTheirLengthInTheShortestForm) {
  struct Case {
    std::size_t size;
    std::size_t header;
  };
  for (auto [size, header] :
       {Case{0, 2}, Case{125, 2}, Case{126, 4}, Case{65535, 4}, Case{65536, 10}}) {
    std::string out;
    sim::ws::append_frame(out, sim::ws::Binary, std::string(size, 'x'));
    EXPECT_EQ(out.size(), size + header) << size;
    EXPECT_EQ(static_cast<std::uint8_t>(out[0]), 0x82);
  }
}

TEST(WsFrames, ReaderJoinsFragmentsAndPassesControlFramesBetween) {
  sim::ws::Reader reader;
  const std::string bytes = client_frame(0x02, "hel") + client_frame(0x89, "p") +
                            client_frame(0x80, "lo") + client_frame(0x82, std::string(300, 'z'));
  // Byte by byte: every split point must work.
  std::vector<sim::ws::Message> messages;
  for (char c : bytes) {
    reader.feed({&c, 1});
    while (auto m = reader.next()) messages.push_back(std::move(*m));
  }
  // The ping, sent between the two halves of the binary message, comes out first because "hello"
  // is complete only at its final fragment.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].opcode, sim::ws::Ping);
  EXPECT_EQ(messages[0].payload, "p");
  EXPECT_EQ(messages[1].opcode, sim::ws::Binary);
  EXPECT_EQ(messages[1].payload, "hello");
  EXPECT_EQ(messages[2].payload, std::string(300, 'z'));
  EXPECT_FALSE(reader.error());
}

TEST(WsFrames, ReaderRefusesProtocolViolationsWithTheirCloseCode) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint16_t code;
  };
  // Close payloads begin with a big-endian code: \x03\xe7 is 3 * 256 + 231 = 999. Code 0 needs an
  // explicit length, since a plain literal would end at its first zero byte.
  const Case cases[] = {
      {"unmasked", std::string("\x82\x01x"), sim::ws::kProtocolError},
      {"stray continuation", client_frame(0x80, "x"), sim::ws::kProtocolError},
      {"fragmented ping", client_frame(0x09, "x"), sim::ws::kProtocolError},
      {"reserved bit", client_frame(0xc2, "x"), sim::ws::kProtocolError},
      {"reserved data opcode", client_frame(0x83, "x"), sim::ws::kProtocolError},
      {"reserved control opcode", client_frame(0x8b, "x"), sim::ws::kProtocolError},
      {"reserved control opcode 15", client_frame(0x8f, ""), sim::ws::kProtocolError},
      {"close with one byte", client_frame(0x88, "\x03"), sim::ws::kProtocolError},
      {"close code 0", client_frame(0x88, std::string("\x00\x00", 2)), sim::ws::kProtocolError},
      {"close code 999", client_frame(0x88, "\x03\xe7"), sim::ws::kProtocolError},
      {"close code 1004", client_frame(0x88, "\x03\xec"), sim::ws::kProtocolError},
      {"close code 1005", client_frame(0x88, "\x03\xed"), sim::ws::kProtocolError},
      {"close code 1006", client_frame(0x88, "\x03\xee"), sim::ws::kProtocolError},
      {"close code 1015", client_frame(0x88, "\x03\xf7"), sim::ws::kProtocolError},
      {"close code 2999", client_frame(0x88, "\x0b\xb7"), sim::ws::kProtocolError},
      {"close code 5000", client_frame(0x88, "\x13\x88"), sim::ws::kProtocolError},
      {"close reason not UTF-8", client_frame(0x88, "\x03\xe8\xff"), sim::ws::kInvalidData},
      {"text overlong", client_frame(0x81, "\xc0\xaf"), sim::ws::kInvalidData},
      {"text surrogate", client_frame(0x81, "a\xed\xa0\x80"), sim::ws::kInvalidData},
      {"text past U+10FFFF", client_frame(0x81, "\xf4\x90\x80\x80"), sim::ws::kInvalidData},
      {"text cut short", client_frame(0x81, "\xe2\x82"), sim::ws::kInvalidData},
      {"text split, bad end", client_frame(0x01, "ok") + client_frame(0x80, "\x80"),
       sim::ws::kInvalidData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::ws::Reader reader;
    reader.feed(c.bytes);
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.error());
    EXPECT_EQ(reader.close_code(), c.code);
  }
}

TEST(WsFrames, ReaderPassesCloseCodesAPeerMaySend) {
  // After the empty payload come 1000, 1003, 1007, 1014, 3000 and 4999, each one step from a code
  // refused above. The literal before "bye" is split because b is a hex digit and would join the
  // \xf6 escape.
  for (const std::string& payload : {std::string(), std::string("\x03\xe8", 2),
                                     std::string("\x03\xeb", 2), std::string("\x03\xef", 2),
                                     std::string("\x03\xf6"
                                                 "bye",
                                                 5),
                                     std::string("\x0b\xb8", 2), std::string("\x13\x87", 2)}) {
    // The casts keep bytes from 0x80 up positive where char is signed, so \x03\xe8 traces as 768 +
    // 232 = 1000.
    SCOPED_TRACE(payload.size() >= 2 ? (static_cast<unsigned char>(payload[0]) << 8) +
                                           static_cast<unsigned char>(payload[1])
                                     : 0);
    sim::ws::Reader reader;
    reader.feed(client_frame(0x88, payload));
    auto message = reader.next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->opcode, sim::ws::Close);
    EXPECT_EQ(message->payload, payload);
    EXPECT_FALSE(reader.error());
  }
}

// The first fragment ends in the lead byte \xc3 and the second opens with its partner \xbc, so
// checking each fragment alone would refuse valid text. The rest covers characters of two, three
// and four bytes.
TEST(WsFrames, ReaderPassesWellFormedText) {
  // A character split across two fragments is whole in the message.
  const std::string bytes = client_frame(0x01, "gr\xc3") +
                            client_frame(0x80, "\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80");
  sim::ws::Reader reader;
  reader.feed(bytes);
  auto message = reader.next();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->opcode, sim::ws::Text);
  EXPECT_FALSE(reader.error());
}

}  // namespace
