/*
 * Checks the embedded fonts and window icon as raw bytes, without starting the user interface.
 * Font bytes go through a small FreeType wrapper that opens them in memory, and the tests then
 * read family names, style flags, character lookups and outlines from the resulting face. The
 * container format and the icon's pixels are read directly from the bytes.
 */
#include "src/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "assets/embedded.hpp"

namespace {

class FreeTypeFace {
 public:
  explicit FreeTypeFace(std::span<const std::byte> bytes) {
    if (FT_Init_FreeType(&library_) != 0) return;
    // FreeType reads the buffer in place and doesn't copy it, so the bytes must outlive this
    // object.
    ok_ = FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes.data()),
                             static_cast<FT_Long>(bytes.size()), 0, &face_) == 0;
  }
  // The face goes first: closing the library also frees the faces it still owns, so the reverse
  // order would free this one twice.
  ~FreeTypeFace() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  bool ok() const { return ok_; }
  FT_Face face() const { return face_; }
  // A character the font doesn't map gives 0, the index of the missing glyph.
  unsigned glyph(char32_t c) const { return FT_Get_Char_Index(face_, c); }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

TEST(EmbeddedFonts, EachLoadsWithItsFamily) {
  const std::pair<ui::Font, std::string> expected[] = {
      {Font::IOSEVKA, "Iosevka"},
      {Font::DM_SANS_REGULAR, "DM Sans"},
      {Font::DM_SANS_BOLD, "DM Sans"},
      {Font::ICONS, "Icons"},
  };
  const auto fonts = embedded_fonts();
  // Stops here on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(fonts.size(), std::size(expected));
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_EQ(fonts[i].font, expected[i].first);
    FreeTypeFace face(fonts[i].bytes);
    ASSERT_TRUE(face.ok()) << expected[i].second;
    EXPECT_EQ(std::string(face.face()->family_name), expected[i].second);
    EXPECT_GT(face.face()->num_glyphs, 1);
  }
  EXPECT_EQ(Font::IOSEVKA, ui::Font::DEFAULT);
  EXPECT_EQ(FreeTypeFace(assets::dm_sans_bold()).face()->style_flags & FT_STYLE_FLAG_BOLD,
            FT_STYLE_FLAG_BOLD);
}

// Each font is embedded as a plain font file (TrueType outlines, or CFF for the icons), which the
// text engine reads in place; a packed one (WOFF2 starts "wOF2") would be unpacked at every start.
TEST(EmbeddedFonts, AreStoredUnpacked) {
  struct Row {
    const char* name;
    std::span<const std::byte> bytes;
    std::uint32_t sfnt_version;
  };
  const Row rows[] = {
      {"Iosevka", assets::iosevka(), 0x00010000},
      {"DM Sans Regular", assets::dm_sans_regular(), 0x00010000},
      {"DM Sans Bold", assets::dm_sans_bold(), 0x00010000},
      {"Icons", assets::icons(), 0x4F54544F},  // "OTTO"
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_GE(row.bytes.size(), 4u);
    std::uint32_t version = 0;
    // Folds the bytes big-endian: 4F 54 54 4F becomes 0x4F54544F on any host.
    for (std::size_t i = 0; i < 4; ++i)
      version = version << 8 | std::to_integer<std::uint32_t>(row.bytes[i]);
    EXPECT_EQ(version, row.sfnt_version);
  }
}

TEST(EmbeddedFonts, IconGlyphsExistAndCasePairsShareOne) {
  FreeTypeFace icons(assets::icons());
  ASSERT_TRUE(icons.ok());
  for (char32_t c : {U'x', U'G', U'\uE901', U'\uE902', U'\uEB29', U'd', U'u', U' '}) {
    const unsigned glyph = icons.glyph(c);
    ASSERT_NE(glyph, 0u) << static_cast<unsigned>(c);
    if (c == U' ') continue;
    // No size is set on the face, so the outline is loaded in font units.
    ASSERT_EQ(FT_Load_Glyph(icons.face(), glyph, FT_LOAD_NO_SCALE), 0);
    EXPECT_GT(icons.face()->glyph->outline.n_points, 0) << static_cast<unsigned>(c);
  }
  for (char c : std::string("DFGKLPRSUWX")) {
    const char lower = static_cast<char>(c - 'A' + 'a');
    // Two unmapped letters would both give 0 and pass the equality check below.
    EXPECT_NE(icons.glyph(static_cast<unsigned char>(c)), 0u) << c;
    EXPECT_EQ(icons.glyph(static_cast<unsigned char>(c)),
              icons.glyph(static_cast<unsigned char>(lower)))
        << c;
  }
  EXPECT_NE(icons.glyph(U'x'), icons.glyph(U'G'));
}

TEST(EmbeddedAssets, WindowIconIs32By32Rgba) {
  const auto icon = assets::window_icon();
  ASSERT_EQ(icon.size(), 32u * 32u * 4u);
  std::size_t opaque = 0;
  // Starts at the first pixel's alpha byte and steps one pixel, counting only full opacity among
  // 1024 pixels.
  for (std::size_t i = 3; i < icon.size(); i += 4) opaque += icon[i] == std::byte{255};
  EXPECT_GT(opaque, 50u);
}

}  // namespace
