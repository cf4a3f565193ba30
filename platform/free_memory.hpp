#pragma once
// Giving the memory the program has freed back to the system.
//
// The allocator keeps what the program frees for its next requests, and gives back only a free
// end of its heap. A long-running program whose frames, snapshots and driver allocate and free
// a little differently every time leaves holes all through its heap, which count as resident:
// tens of mebibytes after a few minutes of the live board. Asking the allocator from time to time
// to give back the whole pages it holds free keeps the resident size near what is in use.
//
// Large blocks are the other half: the allocator gives each one pages of its own, until one such
// block is freed; from then on it serves blocks up to that size from its heap, where a frame's or
// a snapshot's large buffers (such as the storage a software GL driver makes anew for a buffer
// at each upload, a little larger or smaller each time), freed, stay resident as holes. A fixed
// size for large blocks keeps them apart for good.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace platform {

// Gives the system back the whole pages the allocator holds free; returns whether any went.
bool release_free_memory();

// From now on every block of at least `bytes` gets pages of its own, which go back to the system
// when it is freed, and the allocator keeps up to `kept_free_end` free bytes at the end of its
// heap for the next requests (giving that end back at every call costs more than it saves; the
// releaser below gives it back from time to time). Returns whether the allocator took both.
bool set_large_block_size(std::size_t bytes, std::size_t kept_free_end);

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
