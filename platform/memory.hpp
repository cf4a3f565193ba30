#pragma once

namespace platform {

// Hands the memory the allocator holds free back to the system. The C library keeps freed blocks
// for reuse, and after a burst of short-lived allocations (a run of reconnections, each with its
// buffers and requests) that is megabytes that would otherwise stay resident.
void return_free_memory();

}  // namespace platform
