#include "platform/free_memory.hpp"

#include <malloc.h>

#include <system_error>

#include "platform/thread_start.hpp"

namespace platform {

bool release_free_memory() { return malloc_trim(0) != 0; }

FreeMemoryReleaser::FreeMemoryReleaser(std::chrono::milliseconds period) {
  try {
    thread_ = std::thread([this, period] { run(period); });
  } catch (const std::system_error&) {
    // No thread to spare: the memory stays with the allocator, as it would without this.
  }
}

FreeMemoryReleaser::~FreeMemoryReleaser() {
  {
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
