#include "sim/ws_frames.hpp"

#include <gtest/gtest.h>

namespace {

// A client frame: masked with the key 01 02 03 04.
std::string client_frame(std::uint8_t first, std::string_view payload) {
  std::string out;
  out.push_back(static_cast<char>(first));
  if (payload.size() < 126) {
    out.push_back(static_cast<char>(0x80 | payload.size()));
  } else {
    out.push_back(static_cast<char>(0x80 | 126));
    out.push_back(static_cast<char>(payload.size() >> 8));
    out.push_back(static_cast<char>(payload.size() & 0xff));
  }
  const char key[4] = {1, 2, 3, 4};
  out.append(key, 4);
  for (std::size_t i = 0; i < payload.size(); ++i) out.push_back(static_cast<char>(payload[i] ^ key[i % 4]));
  return out;
}

TEST(WsFrames, ServerFramesCarryTheirLengthInTheShortestForm) {
  struct Case {
    std::size_t size;
    std::size_t header;
  };
  for (auto [size, header] : {Case{0, 2}, Case{125, 2}, Case{126, 4}, Case{65535, 4}, Case{65536, 10}}) {
    std::string out;
    sim::ws::append_frame(out, sim::ws::Binary, std::string(size, 'x'));
    EXPECT_EQ(out.size(), size + header) << size;
    EXPECT_EQ(static_cast<std::uint8_t>(out[0]), 0x82);
  }
}

TEST(WsFrames, ReaderJoinsFragmentsAndPassesControlFramesBetween) {
  sim::ws::Reader reader;
  const std::string bytes = client_frame(0x02, "hel") + client_frame(0x89, "p") + client_frame(0x80, "lo") +
                            client_frame(0x82, std::string(300, 'z'));
  // Byte by byte: every split point must work.
  std::vector<sim::ws::Message> messages;
  for (char c : bytes) {
    reader.feed({&c, 1});
    while (auto m = reader.next()) messages.push_back(std::move(*m));
  }
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].opcode, sim::ws::Ping);
  EXPECT_EQ(messages[0].payload, "p");
  EXPECT_EQ(messages[1].opcode, sim::ws::Binary);
  EXPECT_EQ(messages[1].payload, "hello");
  EXPECT_EQ(messages[2].payload, std::string(300, 'z'));
  EXPECT_FALSE(reader.error());
}

TEST(WsFrames, ReaderRefusesProtocolViolations) {
  std::string unmasked = "\x82\x01x";
  const std::string cases[] = {
      unmasked,
      client_frame(0x80, "stray continuation"),
      client_frame(0x09, "fragmented ping"),
      client_frame(0xc2, "reserved bit"),
      client_frame(0x83, "unknown opcode"),
  };
  for (const auto& bytes : cases) {
    sim::ws::Reader reader;
    reader.feed(bytes);
    EXPECT_FALSE(reader.next());
    EXPECT_TRUE(reader.error()) << bytes;
  }
}

}  // namespace
