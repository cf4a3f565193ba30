#pragma once
// Copying text moves it through the processor's vector registers, and what is left there stays
// until the register is reused: the upper ones, which only a few library routines touch, can hold
// a secret for the rest of the run. Any full save of the registers (lazy symbol binding, a signal)
// then writes it to the stack. A thread that handled secrets clears them before it lets go.
#include <string.h>

#include <cstddef>

namespace data {

// Sets every vector register of the calling thread to zero.
void wipe_vector_registers() noexcept;

// Clears the vector registers, then `Bytes` of the stack below the caller's frame: the traces a
// secret's copying left on this thread once the frames that held it have returned.
template <std::size_t Bytes>
[[gnu::noinline]] void scrub_thread_traces() noexcept {
  wipe_vector_registers();
  char area[Bytes];
  explicit_bzero(area, sizeof area);
  asm volatile("" : : "r"(area) : "memory");
}

}  // namespace data
