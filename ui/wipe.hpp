#pragma once
// Overwriting buffers that held a secret, so that no copy outlives its use.
#include <string.h>

#include <string>

namespace ui {

// Zeroes a string's bytes, spare capacity included, and empties it (its buffer stays).
inline void wipe(std::string& text) noexcept {
  text.resize(text.capacity());
  explicit_bzero(text.data(), text.size());
  text.clear();
}

}  // namespace ui
