#include "data/stream/event.hpp"

#include <fmt/format.h>

#include "data/debug.hpp"

namespace stream {
namespace {

// The text in double quotes, escaped as every debug report escapes text.
std::string quoted(std::string_view text) {
  data::DebugWriter writer(false);
  writer.string(text);
  return std::move(writer).take();
}

std::string_view name(const StreamError& error) {
  constexpr std::string_view kNames[] = {"Disconnected", "ConnectionFailed", "DecodingFailed",
                                         "InvalidFormat", "TokenExpired"};
  return kNames[error.value.index()];
}

}  // namespace

std::string StreamError::debug() const {
  if (const auto* failed = std::get_if<DecodingFailed>(&value)) {
    return fmt::format("DecodingFailed({})", quoted(failed->text));
  }
  return std::string(name(*this));
}

std::string StreamError::pretty_debug() const {
  if (const auto* failed = std::get_if<DecodingFailed>(&value)) {
    return fmt::format("DecodingFailed(\n    {},\n)", quoted(failed->text));
  }
  return std::string(name(*this));
}

}  // namespace stream
