#include "data/stream/event.hpp"

#include <fmt/format.h>

namespace stream {
namespace {

// The text in double quotes with quotes, backslashes and control characters escaped.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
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
