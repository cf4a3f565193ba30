/*
 * Fills a buffer from getrandom, looping until it is full; an empty buffer succeeds at once.
 */
#include "platform/random.hpp"

#include <sys/random.h>

#include <cerrno>

namespace platform {

bool random_bytes(std::span<std::byte> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A call may deliver fewer bytes than asked.
    filled += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform
