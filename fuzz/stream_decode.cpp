// Hostile frames from the stream server: every input must end in an event or an error value,
// never a crash, a hang or a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "data/stream/decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stream::WebsocketMessage message{stream::WebsocketMessage::Kind::Binary,
                                   std::vector<std::uint8_t>(data, data + size)};
  auto event = stream::decode::decode_message(std::move(message));
  if (!event) (void)event.error().pretty_debug();
  return 0;
}
