/*
 * Fixes two glibc malloc thresholds by hand, which also turns off their automatic adjustment.
 */
#include "bench/support/program_allocator.hpp"

#include <malloc.h>

namespace bench {

void allocate_as_the_live_program() {
  constexpr int kOwnPagesFrom = 3 << 20;  // as measured: 3,055,616
  mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
  mallopt(M_TRIM_THRESHOLD, 2 * kOwnPagesFrom);
}

}  // namespace bench
