// Freed memory goes back to the system when asked, and the releaser asks by itself from time to
// time. Holes all through the heap stand for what frames and snapshots
// leave: the free end of the heap, which the allocator gives back by itself, stays in use. Large
// blocks go back as soon as they are freed once their size is set.
#include "platform/free_memory.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "tests/support/eventually.hpp"

namespace {

using namespace std::chrono_literals;
constexpr std::size_t kMiB = std::size_t{1} << 20;

std::size_t resident_bytes() {
  std::size_t pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// 64 MiB in blocks the allocator serves from its heap, written to, every other one then freed.
class Holes {
 public:
  Holes() {
    for (int i = 0; i < 4096; ++i) {
      blocks_.push_back(std::malloc(16 * 1024));
      std::memset(blocks_.back(), 1, 16 * 1024);
    }
    for (std::size_t i = 0; i < blocks_.size(); i += 2) {
      std::free(blocks_[i]);
      blocks_[i] = nullptr;
    }
  }
  ~Holes() {
    for (void* block : blocks_) std::free(block);
  }
  Holes(const Holes&) = delete;
  Holes& operator=(const Holes&) = delete;

 private:
  std::vector<void*> blocks_;
};

TEST(FreeMemory, HolesInTheHeapGoBackToTheSystem) {
  Holes holes;
  const std::size_t before = resident_bytes();
  EXPECT_TRUE(platform::release_free_memory());
  EXPECT_LE(resident_bytes() + 16 * kMiB, before);
}

TEST(FreeMemory, TheReleaserGivesItBackByItself) {
  platform::FreeMemoryReleaser releaser(20ms);
  Holes holes;
  const std::size_t before = resident_bytes();
  EXPECT_TRUE(test_support::eventually(10s, [&] { return resident_bytes() + 16 * kMiB <= before; }))
      << "resident " << resident_bytes() / kMiB << " MiB, " << before / kMiB << " MiB before";
}

// Writes to every page of `block`, so that it is resident.
void* touch(void* block, std::size_t bytes) {
  std::memset(block, 1, bytes);
  return block;
}

TEST(FreeMemory, LargeBlocksGoBackWhenFreedEvenAfterALargerOne) {
  ASSERT_TRUE(platform::set_large_block_size(kMiB, 8 * kMiB));
  // Freeing a block this large would teach the allocator to keep blocks up to its size in the heap.
  void* volatile larger = touch(std::malloc(16 * kMiB), 16 * kMiB);  // volatile: not elided
  std::free(larger);
  std::vector<void*> large, small;
  for (int i = 0; i < 8; ++i) {
    large.push_back(touch(std::malloc(4 * kMiB), 4 * kMiB));
    small.push_back(touch(std::malloc(64), 64));  // keeps the heap's end in use
  }
  const std::size_t before = resident_bytes();
  for (void* block : large) std::free(block);
  EXPECT_LE(resident_bytes() + 24 * kMiB, before)
      << "resident " << resident_bytes() / kMiB << " MiB, " << before / kMiB << " MiB before";
  for (void* block : small) std::free(block);
}

}  // namespace
