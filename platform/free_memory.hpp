#pragma once
// Giving the memory the program has freed back to the system.
//
// The allocator keeps what the program frees for its next requests, and gives back only a free
// end of its heap. A long-running program whose frames, snapshots and driver allocate and free
// a little differently every time leaves holes all through its heap, which count as resident:
// tens of mebibytes after a few minutes of the live board. Asking the allocator from time to time
// to give back the whole pages it holds free keeps the resident size near what is in use.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

// Gives the system back the whole pages the allocator holds free; returns whether any went.
bool release_free_memory();

// A thread of its own that gives back the free memory every `period`. The give-back holds the
// allocator's locks for a few milliseconds, so it runs here rather than on a thread that draws,
// and seldom.
class FreeMemoryReleaser {
 public:
  explicit FreeMemoryReleaser(std::chrono::milliseconds period);
  // Stops the thread.
  ~FreeMemoryReleaser();
  FreeMemoryReleaser(const FreeMemoryReleaser&) = delete;
  FreeMemoryReleaser& operator=(const FreeMemoryReleaser&) = delete;

 private:
  void run(std::chrono::milliseconds period);
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
