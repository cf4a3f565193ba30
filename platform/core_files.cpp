/*
 * Turns core files off with one setrlimit call that can fail.
 */
#include "platform/core_files.hpp"

#include <sys/resource.h>

namespace platform {

bool disable_core_files() noexcept {
  const rlimit none{0, 0};
  return setrlimit(RLIMIT_CORE, &none) == 0;
}

}  // namespace platform
