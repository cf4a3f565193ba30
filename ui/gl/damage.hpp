#pragma once
// Which parts of the window a frame has to draw again. A frame is summarised as the items it
// draws (each quad, text run and mesh), in drawing order, each with a digest of what it draws and
// the pixels it can touch; the items are grouped in segments: the regions its layers clip at the
// top level (the panes and bars of a screen) and the runs of items between them. One more digest
// covers what touches every pixel: the window's size, scale and background, the glyph atlas.
//
// Where the segments of two frames match one for one, only the pixels of the items that differ
// are drawn again (where an item was and where it now is): the items both frames share at the
// start and at the end of a segment are kept, and those in between are matched in order, as the
// longest run of items the two have in common where that is cheap to find. Of a text run that
// changed but kept its number of glyphs, only the glyphs that differ count (a price whose last
// digit moved). Any other change draws the whole window. The changed pixels are gathered into a few
// rectangles, as many as pay for themselves: each rectangle costs a redraw pass of its own.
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
  // What something draws, and the pixels it can touch.
  struct Piece {
    std::uint64_t digest = 0;
    PixelRect bounds;
    friend bool operator==(const Piece&, const Piece&) = default;
  };
  // One quad, text run or mesh; a text run's glyphs are its pieces.
  struct Item : Piece {
    std::uint32_t first_piece = 0;  // in `pieces`
    std::uint32_t piece_count = 0;
    // Items compare as pieces: where their pieces lie in a frame's list says nothing.
  };
  struct Segment {
    bool region = false;  // a top-level clip, `bounds` its rectangle; else a run between them
    PixelRect bounds;
    std::uint32_t first = 0;  // its items in `items`
    std::uint32_t count = 0;
    std::uint64_t digest = 0;  // of its items
  };
  std::vector<Item> items;
  std::vector<Piece> pieces;
  std::vector<Segment> segments;
  std::uint64_t whole = 0;  // what every pixel depends on

  void clear() {
    items.clear();
    pieces.clear();
    segments.clear();
    whole = 0;
  }
};

// The redraw's cost of one more rectangle, as the pixels that cost as much to draw: its pass
// over the items that reach it and the calls that draw them, its read-back and its copy to the
// screen. Measured on a software renderer with the 30-pane board (the GL frame benchmark in
// bench/dashboard): from 18 to 36 rectangles a frame the frame costs the same, about 1,000
// pixels a rectangle.
inline constexpr int kRectangleCost = 1000;
// At most this many rectangles a frame.
inline constexpr std::size_t kMaxRectangles = 64;

// Where the items in between are matched as their longest common run: at most this many pairs.
inline constexpr std::size_t kMatchedPairs = std::size_t{64} * 64;

// Appends to `out` the rectangles of `window`, none overlapping another, that going from `before`
// to `after` must be drawn again (none when nothing changed); the whole window when there is no
// earlier frame or the two do not match segment for segment. `scratch` is working storage, kept by
// the caller from frame to frame.
void damage(const FrameSummary* before, const FrameSummary& after, PixelRect window,
            std::vector<PixelRect>& out, std::vector<std::uint16_t>& scratch);
inline void damage(const FrameSummary* before, const FrameSummary& after, PixelRect window,
                   std::vector<PixelRect>& out) {
  std::vector<std::uint16_t> scratch;
  damage(before, after, window, out, scratch);
}

// Merges the rectangles of `rects` from `first` on where one rectangle over both costs less to
// draw than the two (`cost`: see kRectangleCost), then the cheapest pairs until at most `most`
// are left, then any that still overlap.
void merge(std::vector<PixelRect>& rects, std::size_t first, int cost, std::size_t most);

}  // namespace ui::gl
