#include "data/secret.hpp"

#include <openssl/crypto.h>

namespace data {

void Secret::wipe() noexcept {
  // The whole buffer, not only the current length: an earlier, longer text may linger there.
  if (text_.capacity() > 0) OPENSSL_cleanse(text_.data(), text_.capacity());
  text_.clear();
}

}  // namespace data
