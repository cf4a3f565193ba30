// Proves that a sanitizer report ends the run instead of being printed and passed over: every
// input with a byte converts a double far outside an int's range to an int, which the undefined
// behaviour sanitizer reports. scripts/fuzz expects the run to fail on it.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  volatile double huge = 1e300 * (1 + data[0]);
  volatile int converted = static_cast<int>(huge);
  (void)converted;
  return 0;
}
