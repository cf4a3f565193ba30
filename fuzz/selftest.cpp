// Proves the engine is guided by coverage: the fault sits behind four nested comparisons that
// blind mutation would not pass in the time scripts/fuzz gives it. scripts/fuzz expects a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 4 && data[0] == 'V' && data[1] == 'T' && data[2] == 'R' && data[3] == 'A')
    std::abort();
  return 0;
}
