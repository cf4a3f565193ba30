// Edge coverage for libFuzzer from g++'s -fsanitize-coverage=trace-pc: every instrumented edge
// calls __sanitizer_cov_trace_pc, which we fold (with the previous edge, as AFL does) into a
// table of 8-bit counters registered with libFuzzer. The library's own trace-pc entry is renamed
// away when the build copies its archive.
#include <cstddef>
#include <cstdint>

namespace {
constexpr std::size_t kCounters = 1u << 16;
alignas(64) std::uint8_t counters[kCounters];
thread_local std::uintptr_t previous = 0;
}  // namespace

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* begin, std::uint8_t* end);

__attribute__((constructor)) static void register_counters() {
  __sanitizer_cov_8bit_counters_init(counters, counters + kCounters);
}

extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_pc() {
  auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  pc = (pc ^ (pc >> 15)) * 0x9E3779B1u;
  const std::size_t index = (pc ^ previous) & (kCounters - 1);
  previous = pc >> 1;
  ++counters[index];
}

// g++ also traces floating-point comparisons, which the engine does not take: nothing to learn.
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" __attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
