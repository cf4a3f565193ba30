#include "data/secret.hpp"

#include <openssl/crypto.h>

namespace data {

void Secret::wipe(std::string& text) noexcept {
  // The whole buffer, not only the current length: an earlier, longer text may linger there.
  if (text.capacity() > 0) OPENSSL_cleanse(text.data(), text.capacity());
  text.clear();
}

}  // namespace data
