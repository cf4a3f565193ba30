#pragma once
#include <cstddef>
#include <span>

namespace platform {

// Fills the buffer with random bytes from the operating system. False when it could not.
bool random_bytes(std::span<std::byte> out);

}  // namespace platform
