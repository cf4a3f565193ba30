/*
 * Recycles the storage of update batches and renders stream errors as debug text. A batch that has
 * a pool hands its list back when it is assigned over or destroyed; moving a batch takes the pool
 * pointer along, so storage goes back once.
 */
#include "data/stream/event.hpp"

#include <fmt/format.h>

#include "data/debug.hpp"
#include "data/stream/update_pool.hpp"

namespace stream {

StreamEvent::Updates& StreamEvent::Updates::operator=(const Updates& other) {
  // The copy is complete before the old list is given up, so a failed allocation leaves this batch
  // unchanged.
  if (this != &other) *this = Updates(other);
  return *this;
}

StreamEvent::Updates& StreamEvent::Updates::operator=(Updates&& other) noexcept {
  if (this == &other) return *this;
  if (pool) pool->give_back(std::move(updates));
  updates = std::move(other.updates);
  pool = std::move(other.pool);
  return *this;
}

StreamEvent::Updates::~Updates() {
  if (pool) pool->give_back(std::move(updates));
}

namespace {

// The text in double quotes, escaped as every debug report escapes text.
std::string quoted(std::string_view text) {
  data::DebugWriter writer(false);
  writer.string(text);
  return std::move(writer).take();
}

std::string_view name(const StreamError& error) {
  // Indexed by the variant's alternative, so the order must match its declaration; the assert
  // compares only the counts.
  constexpr std::string_view kNames[] = {"Disconnected", "ConnectionFailed", "DecodingFailed",
                                         "InvalidFormat", "TokenExpired"};
  static_assert(std::size(kNames) == std::variant_size_v<decltype(StreamError::value)>);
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
