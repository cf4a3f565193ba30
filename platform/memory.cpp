/*
 * Trims the allocator's heap, leaving no spare space at its end.
 */
#include "platform/memory.hpp"

#include <malloc.h>

namespace platform {

void return_free_memory() { malloc_trim(0); }

}  // namespace platform
