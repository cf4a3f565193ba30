/*
 * Checks the text engine from font registration through shaping, measuring and line breaking to
 * glyph images and the place of each line in a box. Most tests start from the engine of test_fonts
 * with its four fonts; a font is named by a Font or by its id, which counts from 0 in this set.
 * Widths are compared with widths the same engine measured, so few numbers depend on the fonts
 * themselves.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "assets/embedded.hpp"
#include "tests/ui/fonts.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace {

using namespace ui;

TEST(TextEngine, RejectsBadFontsAndDuplicateNames) {
  typeset::Engine engine;
  const std::byte junk[] = {std::byte{1}, std::byte{2}};
  EXPECT_EQ(engine.register_font("x", junk).error(), typeset::FontError::InvalidData);
  auto fonts = test_fonts::make_engine();
  EXPECT_EQ(fonts->font_count(), 4u);
  // Four fonts have the ids 0 to 3. A name nobody registered resolves to the default font and is
  // not an error.
  EXPECT_EQ(fonts->resolve(test_fonts::ICONS), 3);
  EXPECT_EQ(fonts->resolve(Font{"no such font"}), fonts->resolve(Font::DEFAULT));
}

// This process's anonymous resident memory (heap and copies, not mapped files), in KiB.
long anonymous_kib() {
  // The label is 8 characters long; stol skips the blanks after it and stops at the unit. Where
  // the file or the line does not exist the result is -1, which the caller must rule out before it
  // subtracts.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("RssAnon:")) return std::stol(line.substr(8));
  return -1;
}

// The default font is read where it lies in the executable: registering it copies none of its
// megabytes (a copy costs a start more than opening the font).
TEST(TextEngine, ReadsFontBytesInPlace) {
  // A bare engine, so that the font is registered between the two readings and not before them.
  typeset::Engine engine;
  const auto bytes = assets::iosevka();
  const long before = anonymous_kib();
  ASSERT_GE(before, 0);
  ASSERT_TRUE(engine.register_font("", bytes));
  // The growth may be up to a quarter of the font's size, which leaves room for tables and other
  // small allocations: for a font of 8 MiB, 8388608 / 1024 / 4 = 2048 KiB.
  EXPECT_LT(anonymous_kib() - before, static_cast<long>(bytes.size() / 1024 / 4));
  EXPECT_GT(engine.layout("0.00044769", 0, 16, kUnbounded)->size.width, 0);
}

TEST(TextEngine, MonospacedDefaultAndProportionalSans) {
  auto engine = test_fonts::make_engine();
  FontId mono = engine->resolve(Font::DEFAULT), sans = engine->resolve(test_fonts::DM_SANS_REGULAR);
  // The narrowest and the widest letters: equal widths show a monospaced font, and the sans must
  // tell them apart.
  float w_i = engine->measure("iiii", mono, 16, kUnbounded).width;
  float w_m = engine->measure("MMMM", mono, 16, kUnbounded).width;
  EXPECT_FLOAT_EQ(w_i, w_m);
  EXPECT_LT(engine->measure("iiii", sans, 16, kUnbounded).width,
            engine->measure("MMMM", sans, 16, kUnbounded).width);
  EXPECT_GT(engine->measure("x", mono, 16, kUnbounded).height, 16);
}

TEST(TextEngine, UnchangedTextIsNeverShapedTwice) {
  auto engine = test_fonts::make_engine();
  struct Msg {};
  test::Harness<Msg> h(*engine, {300, 200}, [] {
    return Element<Msg>(column<Msg>({text("Order book"), text("Trades").size(20)}));
  });
  // The harness has laid the texts out once by now, so the count already includes their first
  // shaping.
  auto shaped = engine->shape_count();
  for (int frame = 0; frame < 5; ++frame) {
    h.rebuild();
    // Ending the frame after each rebuild makes the shaped text outlive frame ends, as long as
    // every frame uses it again.
    engine->end_frame();
  }
  EXPECT_EQ(engine->shape_count(), shaped);
  EXPECT_TRUE(h.find_text("Trades"));
}

// Invalid UTF-8, empty and very long texts, odd sizes: measured without a crash.
TEST(TextEngine, BadTextIsMeasuredSafely) {
  auto engine = test_fonts::make_engine();
  // Bytes that occur nowhere in UTF-8, sequences cut off before their last byte, and a valid
  // four-byte one, next to the empty, the long and the many-line text.
  const std::string cases[] = {"",
                               "\xff\xfe",
                               "ab\xc3",
                               "\xe2\x82",
                               std::string(100000, 'w'),
                               "line\n\nline",
                               "\xf0\x9f\x98\x80 emoji"};
  for (const auto& s : cases) {
    for (float size : {0.0f, -1.0f, 16.0f, 1e9f}) {
      for (float width : {0.0f, 50.0f, kUnbounded}) {
        Size m = engine->measure(s, 0, size, width);
        // Fails on infinity and on NaN alike, so neither the unbounded width nor a size of zero or
        // less may leak into the result.
        EXPECT_TRUE(std::isfinite(m.width) && std::isfinite(m.height));
      }
    }
  }
  // The replacement character takes room like any other glyph.
  EXPECT_GT(engine->measure("\xff", 0, 16, kUnbounded).width, 0);
}

TEST(TextEngine, MissingGlyphsComeFromAnotherFont) {
  auto engine = test_fonts::make_engine();
  // The icon font only has a handful of glyphs; digits come from the default font.
  auto block = engine->layout("x1", engine->resolve(test_fonts::ICONS), 16, kUnbounded);
  ASSERT_EQ(block->glyphs.size(), 2u);
  EXPECT_EQ(block->glyphs[0].face, engine->resolve(test_fonts::ICONS));
  // Index 0 is a font's glyph for characters it lacks, so any other index means that some font
  // supplied the digit.
  EXPECT_NE(block->glyphs[1].index, 0u);
}

TEST(TextEngine, GlyphsGoIntoTheAtlas) {
  auto engine = test_fonts::make_engine();
  auto block = engine->layout("A", 0, 16, kUnbounded);
  const auto* g = engine->glyph(block->glyphs[0].face, block->glyphs[0].index, 16);
  ASSERT_NE(g, nullptr);
  EXPECT_GT(g->width, 0);
  // The same pointer again: the second request finds the stored glyph and does not make another.
  EXPECT_EQ(engine->glyph(block->glyphs[0].face, block->glyphs[0].index, 16), g);
  auto space = engine->layout(" ", 0, 16, kUnbounded);
  // A space has no image, so glyph returns null for it, and whoever draws has to expect that.
  EXPECT_EQ(engine->glyph(0, space->glyphs[0].index, 16), nullptr);
}

}  // namespace

namespace {

TEST(TextPlacement, AlignsEachLineInItsBox) {
  auto engine = test_fonts::make_engine();
  auto block = engine->layout("wide line\nab", 0, 16, kUnbounded);
  ASSERT_EQ(block->lines.size(), 2u);
  const Rectangle box{10, 20, 200, 100};
  float h = block->size.height, first = block->lines[0].width, second = block->lines[1].width;
  struct Case {
    HorizontalAlignment horizontal;
    VerticalAlignment vertical;
    float x0, x1, top;
  };
  const Case cases[] = {
      {HorizontalAlignment::Left, VerticalAlignment::Top, 10, 10, 20},
      {HorizontalAlignment::Center, VerticalAlignment::Center, 10 + (200 - first) / 2,
       10 + (200 - second) / 2, 20 + (100 - h) / 2},
      {HorizontalAlignment::Right, VerticalAlignment::Bottom, 210 - first, 210 - second, 120 - h},
  };
  for (const auto& c : cases) {
    Point l0 = typeset::line_origin(*block, 0, box, c.horizontal, c.vertical);
    Point l1 = typeset::line_origin(*block, 1, box, c.horizontal, c.vertical);
    EXPECT_FLOAT_EQ(l0.x, c.x0);
    EXPECT_FLOAT_EQ(l1.x, c.x1);
    // The origin is on the baseline, not at the top of the line: the ascent below the block's top.
    EXPECT_FLOAT_EQ(l0.y, c.top + block->ascent);
    EXPECT_FLOAT_EQ(l1.y - l0.y, block->line_height);
  }
}

// A text drawn in the box its own measurement gave keeps its lines.
TEST(TextPlacement, MeasuredWidthNeverWraps) {
  auto engine = test_fonts::make_engine();
  for (const char* s : {"Order book", "0.000123 BTC", "Sign in with your account"}) {
    for (float size : {12.0f, 14.0f, 16.0f, 22.0f}) {
      Size measured = engine->measure(s, 1, size, kUnbounded);
      // The limit equals the text's width exactly, so a rounding difference between measuring and
      // laying out would push the last word to a second line.
      EXPECT_EQ(engine->layout(s, 1, size, measured.width)->lines.size(), 1u) << s << size;
    }
  }
}

// Lines break at spaces only; a word wider than the line stands whole on a line of its own, and
// the block is as wide as it.
TEST(TextPlacement, LinesBreakOnlyBetweenWords) {
  auto engine = test_fonts::make_engine();
  const FontId mono = engine->resolve(Font::DEFAULT);
  const float glyph = engine->measure("x", mono, 16, kUnbounded).width;
  struct Row {
    const char* text;
    float width_in_glyphs;
    std::vector<std::string> lines;  // trailing spaces stay on their line
  };
  // "Use another" is 11 glyphs: it breaks at 10 and fits at 11, although its line also keeps a
  // trailing space as a twelfth. The space does not count towards the limit.
  const Row rows[] = {
      {"Configure", 5, {"Configure"}},
      {"Configure", 0, {"Configure"}},
      {"Use another method", 8, {"Use ", "another ", "method"}},
      {"Use another method", 10, {"Use ", "another ", "method"}},
      {"Use another method", 11, {"Use another ", "method"}},
      {"ab cdefghijklmnop qr", 4, {"ab ", "cdefghijklmnop ", "qr"}},
      {"ab cd", 0, {"ab ", "cd"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " in " + std::to_string(row.width_in_glyphs));
    const auto block = engine->layout(row.text, mono, 16, row.width_in_glyphs * glyph);
    std::vector<std::string> lines;
    std::size_t at = 0;
    // A line gives only its count, so the text is cut by a running position. The rows are plain
    // ASCII, where characters and bytes agree.
    for (const auto& line : block->lines) {
      lines.push_back(std::string(row.text).substr(at, line.count));
      at += line.count;
    }
    EXPECT_EQ(lines, row.lines);
    std::size_t widest = 0;
    // The width without trailing spaces: in "Use another " the last other character is at 10, so
    // 11. With a limit of 4, "cdefghijklmnop " still makes the block 14 wide.
    for (const auto& line : row.lines) widest = std::max(widest, line.find_last_not_of(' ') + 1);
    EXPECT_FLOAT_EQ(block->size.width, static_cast<float>(widest) * glyph);
  }
}

}  // namespace
