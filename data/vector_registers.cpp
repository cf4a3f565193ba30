/*
 * Zeroes the calling thread's vector registers with the widest routine that the processor and
 * system support. The first call to wipe_vector_registers picks one of three routines and keeps
 * the pointer in a static, so later calls go straight to it. The routines and the choice exist
 * only in x86-64 builds.
 */
#include "data/vector_registers.hpp"

namespace data {
namespace {

#if defined(__x86_64__)

// The target attribute permits AVX-512 instructions in this function alone, so it may run only
// after the processor check. The clobber list makes the compiler keep no live value in a register
// being wiped.
[[gnu::target("avx512f")]] void wipe_512() noexcept {
  // vzeroall clears the first sixteen in full; the upper sixteen exist only here.
  asm volatile(
      "vzeroall\n\t"
      "vpxord %%zmm16, %%zmm16, %%zmm16\n\t"
      "vpxord %%zmm17, %%zmm17, %%zmm17\n\t"
      "vpxord %%zmm18, %%zmm18, %%zmm18\n\t"
      "vpxord %%zmm19, %%zmm19, %%zmm19\n\t"
      "vpxord %%zmm20, %%zmm20, %%zmm20\n\t"
      "vpxord %%zmm21, %%zmm21, %%zmm21\n\t"
      "vpxord %%zmm22, %%zmm22, %%zmm22\n\t"
      "vpxord %%zmm23, %%zmm23, %%zmm23\n\t"
      "vpxord %%zmm24, %%zmm24, %%zmm24\n\t"
      "vpxord %%zmm25, %%zmm25, %%zmm25\n\t"
      "vpxord %%zmm26, %%zmm26, %%zmm26\n\t"
      "vpxord %%zmm27, %%zmm27, %%zmm27\n\t"
      "vpxord %%zmm28, %%zmm28, %%zmm28\n\t"
      "vpxord %%zmm29, %%zmm29, %%zmm29\n\t"
      "vpxord %%zmm30, %%zmm30, %%zmm30\n\t"
      "vpxord %%zmm31, %%zmm31, %%zmm31\n\t" ::
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
            "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18", "xmm19",
            "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25", "xmm26", "xmm27", "xmm28",
            "xmm29", "xmm30", "xmm31");
}

[[gnu::target("avx")]] void wipe_256() noexcept {
  asm volatile("vzeroall" ::
                   : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                     "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

// These SSE instructions leave bits 128 and up of each register untouched, so this routine is
// complete only where AVX is absent.
void wipe_128() noexcept {
  asm volatile(
      "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
      "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
      "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\tpxor %%xmm8, %%xmm8\n\t"
      "pxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
      "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\t"
      "pxor %%xmm15, %%xmm15\n\t" ::
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
            "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

using Wipe = void (*)() noexcept;

// The order is widest first: a processor with AVX-512 also reports AVX, and asking for AVX first
// would leave zmm16 to zmm31 uncleared.
Wipe wipe_for_this_processor() noexcept {
  // Asks whether the system saves the registers too, not only whether the processor has them.
  if (__builtin_cpu_supports("avx512f")) return wipe_512;
  if (__builtin_cpu_supports("avx")) return wipe_256;
  return wipe_128;
}

#endif

}  // namespace

void wipe_vector_registers() noexcept {
#if defined(__x86_64__)
  static const Wipe wipe = wipe_for_this_processor();
  wipe();
#endif
}

}  // namespace data
