#pragma once
// Which parts of the window a frame has to draw again. A frame is summarised by the regions its
// base layer clips at the top level (the panes and bars of a screen), each with a digest of what
// it draws there, and one digest of everything else: what is drawn outside those regions, the
// overlay, the window's size, scale and background. A region that draws the same as in the
// previous frame keeps its pixels; any other change draws the whole window again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ui/gl/pixel_rect.hpp"

namespace ui::gl {

// A 64-bit digest fed with the bytes a frame draws, eight at a time.
class Digest {
 public:
  void add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; size >= 8; size -= 8, p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      mix(word);
    }
    if (size > 0) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, size);
      mix(word ^ (std::uint64_t{size} << 56));
    }
  }
  template <class T>
  void add(const T& value) {
    add(&value, sizeof value);
  }
  std::uint64_t value() const { return state_; }

 private:
  void mix(std::uint64_t word) {
    state_ ^= word * 0x9E3779B97F4A7C15ULL;
    state_ = (state_ << 29 | state_ >> 35) * 0xBF58476D1CE4E5B9ULL;
  }
  std::uint64_t state_ = 0x243F6A8885A308D3ULL;
};

struct FrameSummary {
  struct Region {
    PixelRect bounds;
    std::uint64_t digest = 0;
  };
  std::vector<Region> regions;
  std::uint64_t rest = 0;
};

// Appends to `out` the rectangles of `window` that going from `before` to `after` must be drawn
// again (none when nothing changed); the whole window when there is no earlier frame or the two
// do not match region for region.
void damage(const FrameSummary* before, const FrameSummary& after, PixelRect window,
            std::vector<PixelRect>& out);

}  // namespace ui::gl
