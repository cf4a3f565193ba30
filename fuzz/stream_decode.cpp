// Hostile frames from the stream server: every input must end in an event or an error value,
// never a crash, a hang or a sanitizer report. The same bytes, read as a decimal text, must give
// the decoder's quick reader exactly what Float::from_str gives whenever it answers at all.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/stream/decode.hpp"
#include "data/stream/fast_decimal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto fast = stream::fast_decimal(text)) {
    const auto full = data::Float::from_str(text);
    if (!full ||
        std::bit_cast<std::uint64_t>(full->value) != std::bit_cast<std::uint64_t>(fast->value) ||
        full->precision != fast->precision) {
      std::abort();
    }
  }

  stream::WebsocketMessage message{stream::WebsocketMessage::Kind::Binary,
                                   std::vector<std::uint8_t>(data, data + size)};
  auto event = stream::decode::decode_message(std::move(message));
  if (!event) (void)event.error().pretty_debug();
  return 0;
}
