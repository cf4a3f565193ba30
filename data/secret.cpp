#include "data/secret.hpp"

#include <openssl/crypto.h>

#include <algorithm>

namespace data {

void Secret::wipe(std::string& text) noexcept {
  // The whole buffer, not only the current length: an earlier, longer text may linger there.
  if (text.capacity() > 0) OPENSSL_cleanse(text.data(), text.capacity());
  text.clear();
}

void Secret::append_wiped(std::string& text, std::string_view more, std::size_t spare,
                          std::size_t most) {
  const std::size_t needed = text.size() + more.size() + spare;
  if (needed > text.capacity()) {
    std::string bigger;
    bigger.reserve(std::max(needed, std::min(2 * text.capacity(), most)));
    bigger.append(text);
    wipe(text);
    text.swap(bigger);
  }
  text.append(more);
}

}  // namespace data
