#include "src/screen/dashboard/typed_name.hpp"

#include <algorithm>

namespace dashboard {

namespace {

bool continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The byte length of the first `count` characters of `text` (all of it when shorter).
std::size_t prefix_bytes(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    if (continues(text[at])) continue;
    if (seen == count) break;
    ++seen;
  }
  return at;
}

}  // namespace

std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return !continues(c); }));
}

std::string bounded_edit(std::string_view before, std::string typed) {
  const std::size_t length = characters(typed);
  if (length <= kTypedNameLimit || length <= characters(before)) return typed;
  // The edit replaced before[head, before.size() - tail) with typed[head, typed.size() - tail);
  // head and tail end on character boundaries.
  const std::size_t shorter = std::min(before.size(), typed.size());
  std::size_t head = 0;
  while (head < shorter && before[head] == typed[head]) ++head;
  while (head > 0 && head < typed.size() && continues(typed[head])) --head;
  std::size_t tail = 0;
  while (tail < shorter - head &&
         before[before.size() - 1 - tail] == typed[typed.size() - 1 - tail])
    ++tail;
  while (tail > 0 && continues(typed[typed.size() - tail])) --tail;
  const std::string_view inserted(typed.data() + head, typed.size() - head - tail);
  const std::size_t kept = length - characters(inserted);
  const std::size_t room = kept < kTypedNameLimit ? kTypedNameLimit - kept : 0;
  typed.erase(head + prefix_bytes(inserted, room), inserted.size() - prefix_bytes(inserted, room));
  return typed;
}

std::string cut_to(std::string text, std::size_t limit) {
  text.resize(prefix_bytes(text, limit));
  return text;
}

}  // namespace dashboard
