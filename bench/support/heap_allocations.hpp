#pragma once
// Counts the program's heap allocations, so that a benchmark can report them per pass or batch.
// Linking this replaces the global operator new and the deletes that pair with it.
#include <cstddef>

namespace bench {

// The allocations every thread has made so far.
std::size_t heap_allocations();

}  // namespace bench
