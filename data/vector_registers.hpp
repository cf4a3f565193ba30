#pragma once
// Copying text moves it through the processor's vector registers, and what is left there stays
// until the register is reused: the upper ones, which only a few library routines touch, can hold
// a secret for the rest of the run. Any full save of the registers (lazy symbol binding, a signal)
// then writes it to the stack. A thread that handled secrets clears them before it lets go.
namespace data {

// Sets every vector register of the calling thread to zero.
void wipe_vector_registers() noexcept;

}  // namespace data
