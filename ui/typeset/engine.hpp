#pragma once
// Text shaping and glyph rasterisation: fonts registered from memory under their names, shaped
// and wrapped blocks cached by content, and a glyph atlas the GL backend uploads.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/display_list.hpp"
#include "ui/font.hpp"
#include "ui/geometry.hpp"
#include "ui/layout.hpp"

namespace ui::typeset {

// One positioned glyph; x is the pen position from the line's start, in logical pixels.
struct Glyph {
  std::uint32_t index = 0;
  FontId face = 0;  // the face that has the glyph (a fallback face for missing characters)
  float x = 0;
  float y = 0;
};

struct Line {
  std::uint32_t first = 0;  // range of the block's glyphs
  std::uint32_t count = 0;
  float width = 0;
};

// A shaped, wrapped block of text. Immutable and shared between frames.
struct Block {
  std::vector<Glyph> glyphs;
  std::vector<Line> lines;
  float ascent = 0;
  float line_height = 0;
  Size size;
};

// A glyph in the atlas: its texel rectangle and its offset from the pen position (pixels).
struct AtlasGlyph {
  std::uint16_t x = 0, y = 0, width = 0, height = 0;
  float left = 0;  // from the pen to the bitmap's left edge
  float top = 0;   // from the baseline up to the bitmap's top edge
};

// One-channel coverage texture. `dirty` marks rows changed since the last upload.
struct Atlas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  int dirty_top = 0;
  int dirty_bottom = 0;          // exclusive; equal to dirty_top when nothing changed
  std::uint64_t generation = 0;  // bumped when the atlas grows or is cleared and restarted
  std::uint64_t restarts = 0;    // bumped when it is cleared: glyphs placed before are gone
};

enum class FontError { InvalidData, DuplicateName, TooManyFonts };

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Registers a font from its file bytes, which are read in place and so must outlive the engine
  // (the embedded fonts live as long as the program; a copy of a large font costs a start more
  // than opening it). The font registered with the empty name is the default for texts that name
  // none and the fallback for characters others lack.
  std::expected<FontId, FontError> register_font(std::string_view name,
                                                 std::span<const std::byte> bytes);
  // The id of a registered font; unknown names get the default font.
  FontId resolve(Font font) const;
  std::size_t font_count() const;

  // Shapes (or finds in the cache) a block wrapped at max_width (infinite: no wrapping). Lines
  // break at spaces only: a word wider than max_width makes the block wider than that. A secret
  // is shaped every time and never cached: a cache key would keep a copy of it.
  std::shared_ptr<const Block> layout(std::string_view content, FontId font, float size,
                                      float max_width, bool secret = false);
  Size measure(std::string_view content, FontId font, float size, float max_width,
               bool secret = false) {
    if (secret) return layout(content, font, size, max_width, true)->size;
    return block(content, font, size, max_width).size;
  }

  // Rasterises a glyph at a size in physical pixels; null for glyphs without a bitmap.
  const AtlasGlyph* glyph(FontId face, std::uint32_t index, float pixel_size);
  Atlas& atlas();

  // Called after each frame: blocks not used in the last two frames leave the cache.
  void end_frame();
  // How many times text was shaped since start (tests check that unchanged text is not).
  std::size_t shape_count() const;

 private:
  const Block& block(std::string_view content, FontId font, float size, float max_width);
  const std::shared_ptr<const Block>& shared_block(std::string_view content, FontId font,
                                                   float size, float max_width);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Where a line of a block starts (its left end on the baseline) when the block is placed in
// `box` with the given alignments; each line is aligned on its own.
Point line_origin(const Block& block, std::size_t line, const Rectangle& box,
                  HorizontalAlignment horizontal, VerticalAlignment vertical);

// Overwrites a buffer's bytes so that no copy of a secret outlives its use.
void wipe(std::string& text) noexcept;

}  // namespace ui::typeset
