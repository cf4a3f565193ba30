#pragma once
// Which parts of the window a frame has to draw again. A frame is summarised as the items it
// draws (each quad, text run and mesh), in drawing order, each with a digest of what it draws and
// the pixels it can touch; the items are grouped in segments: the regions its layers clip at the
// top level (the panes and bars of a screen) and the runs of items between them. One more digest
// covers what touches every pixel: the window's size, scale and background, the glyph atlas.
//
// Where the segments of two frames match one for one, only the pixels of the items that differ
// are drawn again (where an item was and where it now is): the items both frames share at the
// start and at the end of a segment are kept, and those in between are compared in order. Any
// other change draws the whole window. The changed pixels are gathered into a few rectangles,
// as many as pay for themselves: each rectangle costs a redraw pass of its own.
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
  // One quad, text run or mesh: what it draws, and the pixels it can touch.
  struct Item {
    std::uint64_t digest = 0;
    PixelRect bounds;
    friend bool operator==(const Item&, const Item&) = default;
  };
  struct Segment {
    bool region = false;  // a top-level clip, `bounds` its rectangle; else a run between them
    PixelRect bounds;
    std::uint32_t first = 0;  // its items in `items`
    std::uint32_t count = 0;
    std::uint64_t digest = 0;  // of its items
  };
  std::vector<Item> items;
  std::vector<Segment> segments;
  std::uint64_t whole = 0;  // what every pixel depends on

  void clear() {
    items.clear();
    segments.clear();
    whole = 0;
  }
};

// The redraw's cost of one more rectangle, as the pixels that cost as much to draw: its pass
// over the frame's batches, the calls that draw the batches reaching it (each processing all of
// the batch's vertices), and its copy to the screen.
inline constexpr int kRectangleCost = 6000;
// At most this many rectangles a frame.
inline constexpr std::size_t kMaxRectangles = 12;

// Appends to `out` the rectangles of `window` that going from `before` to `after` must be drawn
// again (none when nothing changed); the whole window when there is no earlier frame or the two
// do not match segment for segment.
void damage(const FrameSummary* before, const FrameSummary& after, PixelRect window,
            std::vector<PixelRect>& out);

// Merges the rectangles of `rects` from `first` on where one rectangle over both costs less to
// draw than the two (`cost`: see kRectangleCost), then the cheapest pairs until at most `most`
// are left.
void merge(std::vector<PixelRect>& rects, std::size_t first, int cost, std::size_t most);

}  // namespace ui::gl
