/*
 * Tunes the C library's allocator and trims it periodically from a background thread, which sleeps
 * on a condition variable until the period passes or the destructor sets the stop flag.
 */
#include "platform/free_memory.hpp"

#include <malloc.h>

#include <limits>
#include <system_error>

#include "platform/thread_start.hpp"

namespace platform {

bool release_free_memory() { return malloc_trim(0) != 0; }

bool set_large_block_size(std::size_t bytes, std::size_t kept_free_end) {
  // mallopt takes int values, so larger sizes are refused before either setting changes.
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
  if (bytes > kMax || kept_free_end > kMax) return false;
  const bool large = mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes)) == 1;
  const bool kept = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kept_free_end)) == 1;
  return large && kept;
}

FreeMemoryReleaser::FreeMemoryReleaser(std::chrono::milliseconds period) {
  try {
    thread_ = std::thread([this, period] { run(period); });
  } catch (const std::system_error&) {
    // No thread to spare: the memory stays with the allocator, as it would without this.
  }
}

FreeMemoryReleaser::~FreeMemoryReleaser() {
  {
    // Set under the mutex so that the thread cannot miss it between testing the flag and going to
    // sleep. A trim already running is finished first.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FreeMemoryReleaser::run(std::chrono::milliseconds period) {
  on_thread_start();
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, period, [this] { return stopping_; })) release_free_memory();
}

}  // namespace platform
