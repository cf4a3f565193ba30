/*
 * Checks how palette entries, addressed here by index from 0 to 22, are worked out from the
 * colours of a theme. Some entries are theme colours passed through; the others come from shifting
 * a colour's lightness or mixing it in linear light, and four faint ones carry a low alpha. Colour
 * 0 is the background, and its lightness decides between the dark and the light derivation. Except
 * for the last test, each starts from the default theme and changes only the colours it is about.
 */
#include "src/theme/palette.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui::Color;

// Colours as the tables print them: 255 x r, g, b to one decimal place, and alpha.
struct Expected {
  std::size_t entry;
  float r, g, b, a;
};

// The tolerance is a little over the 0.05 that printing to one decimal can cost: 12.75 is listed
// as 12.8.
void expect_entry(const Palette& p, const Expected& e) {
  SCOPED_TRACE("entry " + std::to_string(e.entry));
  const Color& c = p[e.entry];
  EXPECT_NEAR(c.r * 255, e.r, 0.06);
  EXPECT_NEAR(c.g * 255, e.g, 0.06);
  EXPECT_NEAR(c.b * 255, e.b, 0.06);
  EXPECT_FLOAT_EQ(c.a, e.a);
}

// The rows show the steps. Entry 3 is grey 178 less a tenth of the lightness range (178 - 25.5 =
// 152.5), and entry 4 is the same distance above it. Entry 12 is green 185 mixed half and half
// with black: about 0.485 in linear light becomes 0.243, which encodes back to 135.1. Entries 13,
// 16, 19 and 22 repeat the colour before them at alpha 0.1.
constexpr Expected kDefaultPalette[] = {
    {0, 0, 0, 0, 1},
    {1, 12.8, 12.8, 12.8, 1},
    {2, 178, 178, 178, 1},
    {3, 152.5, 152.5, 152.5, 1},
    {4, 203.5, 203.5, 203.5, 1},
    {5, 84.2, 84.2, 84.2, 1},
    {6, 117.1, 117.1, 117.1, 1},
    {7, 54, 61, 82, 1},
    {8, 41.0, 46.6, 63.6, 1},
    {9, 74.2, 83.9, 112.7, 1},
    {10, 89, 106, 131, 1},
    {11, 0, 185, 9, 1},
    {12, 0, 135.1, 4.5, 1},
    {13, 0, 135.1, 4.5, 0.1},
    {14, 198, 6, 6, 1},
    {15, 144.8, 3, 3, 1},
    {16, 144.8, 3, 3, 0.1},
    {17, 89, 106, 131, 1},
    {18, 63.2, 75.9, 94.6, 1},
    {19, 63.2, 75.9, 94.6, 0.1},
    {20, 255, 213, 6, 1},
    {21, 187.5, 156.1, 3, 1},
    {22, 187.5, 156.1, 3, 0.1},
};

TEST(PaletteTest, DefaultThemeGivesTheDarkPalette) {
  Palette p = Palette::from_theme(Theme::defaults());
  for (const Expected& e : kDefaultPalette) expect_entry(p, e);
}

TEST(PaletteTest, DefaultThemeChannelsAreIntegersOver255) {
  Theme t = Theme::defaults();
  EXPECT_EQ(t.colors[1].r, 0.69803923f);
  for (const Color& c : t.colors) EXPECT_EQ(c.a, 1.0f);
}

TEST(PaletteTest, WhiteBackgroundGivesTheLightPalette) {
  Theme t = Theme::defaults();
  t.colors[0] = Color::WHITE;
  Palette p = Palette::from_theme(t);
  // With a light background the shifts turn round: entry 1 goes down from 255 by 12.75, and
  // entries 3 and 4 swap their dark values. Entry 12 now mixes towards white, so its zero red
  // channel rises to 187.5.
  const Expected rows[] = {
      {1, 242.2, 242.2, 242.2, 1},    {3, 203.5, 203.5, 203.5, 1}, {4, 152.5, 152.5, 152.5, 1},
      {8, 173.8, 174.9, 179.0, 1},    {9, 33.8, 38.1, 51.3, 1},    {12, 187.5, 223.6, 187.7, 1},
      {13, 187.5, 223.6, 187.7, 0.4},
  };
  for (const Expected& e : rows) expect_entry(p, e);
  for (std::size_t faint : {13u, 16u, 19u, 22u}) EXPECT_FLOAT_EQ(p[faint].a, 0.4f);
}

// Lightness exactly one half is light: entry 13's alpha tells the branch.
TEST(PaletteTest, HalfLightnessCountsAsLight) {
  struct Row {
    const char* name;
    Color background;
    float faint_alpha;
  };
  // Lightness is the mean of the largest and smallest channel. Pure red gives (1 + 0) / 2, exactly
  // one half, while red 127 gives about 0.25 and grey 128 about 0.502.
  const Row rows[] = {{"pure red", Color::rgb8(255, 0, 0), 0.4f},
                      {"dark red", Color::rgb8(127, 0, 0), 0.1f},
                      {"black", Color::rgb8(0, 0, 0), 0.1f},
                      {"mid grey above half", Color::rgb8(128, 128, 128), 0.4f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Theme t = Theme::defaults();
    t.colors[0] = row.background;
    EXPECT_FLOAT_EQ(Palette::from_theme(t)[13].a, row.faint_alpha);
  }
}

// Under the default black background entry 4 is lighter than colour 1 and entry 3 darker, so white
// and black leave them no room to move.
TEST(PaletteTest, LightnessShiftsClampAtTheEnds) {
  Theme t = Theme::defaults();
  t.colors[1] = Color::WHITE;
  EXPECT_EQ(Palette::from_theme(t)[4], Color::WHITE);
  t.colors[1] = Color::BLACK;
  EXPECT_EQ(Palette::from_theme(t)[3], Color::BLACK);
}

TEST(PaletteTest, GreyStaysGreyThroughShiftsAndEasing) {
  Theme t = Theme::defaults();
  t.colors[0] = Color::rgb8(40, 40, 40);
  t.colors[2] = Color::rgb8(90, 90, 90);
  Palette p = Palette::from_theme(t);
  // These entries draw on colours 0 to 2 only, and colour 1 is already grey in the default theme.
  for (std::size_t entry : {1u, 3u, 4u, 5u, 6u, 8u, 9u}) {
    SCOPED_TRACE(entry);
    EXPECT_FLOAT_EQ(p[entry].r, p[entry].g);
    EXPECT_FLOAT_EQ(p[entry].g, p[entry].b);
  }
}

// Dark channels take the straight segment of the sRGB curve both ways: mixing a dark colour with
// black by one half halves it in linear light, which stays linear below the knee.
TEST(PaletteTest, DarkChannelsUseTheLinearSegment) {
  Theme t = Theme::defaults();
  t.colors[5] = Color{0.04f, 0.02f, 0.0f, 1};
  Palette p = Palette::from_theme(t);
  // 0.04 decodes to about 0.0031 (0.04 / 12.92); half of that is still on the straight segment, so
  // it encodes to 0.02.
  EXPECT_NEAR(p[12].r, 0.02f, 1e-6);
  EXPECT_NEAR(p[12].g, 0.01f, 1e-6);
  EXPECT_EQ(p[12].b, 0.0f);
}

TEST(PaletteTest, TranslucentThemeColoursKeepAlphaOnlyWhereUnchanged) {
  Theme t = Theme::defaults();
  for (Color& c : t.colors) c.a = 0.5f;
  Palette p = Palette::from_theme(t);
  // The faint entries have their alpha set, not scaled: a theme alpha of 0.5 still gives 0.1, not
  // 0.05.
  for (std::size_t unchanged : {0u, 2u, 7u, 10u, 11u, 14u, 17u, 20u})
    EXPECT_FLOAT_EQ(p[unchanged].a, 0.5f) << unchanged;
  for (std::size_t derived : {1u, 3u, 4u, 5u, 6u, 8u, 9u, 12u, 15u, 18u, 21u})
    EXPECT_FLOAT_EQ(p[derived].a, 1.0f) << derived;
  for (std::size_t faint : {13u, 16u, 19u, 22u}) EXPECT_FLOAT_EQ(p[faint].a, 0.1f) << faint;
}

// Near white, max + min rounds to 2 in single precision and the saturation's divisor to zero;
// near black and white, rounding alone carries a channel just past the ends.
TEST(PaletteTest, ComponentsStayInRangeForExtremeThemes) {
  const Color extremes[] = {Color::BLACK,
                            Color::WHITE,
                            Color::rgb8(255, 0, 0),
                            Color::rgb8(0, 255, 255),
                            Color::rgb8(1, 0, 254),
                            Color{1.0f, 0.99999994f, 0.99999994f, 1.0f},
                            Color::rgb8(254, 255, 255),
                            Color::rgb8(0, 21, 56)};
  for (const Color& a : extremes)
    for (const Color& b : extremes) {
      Theme t;
      // The even slots, the background among them, take b and the odd ones a, so the 64 rounds
      // cover every ordered pair, equal ones included.
      for (std::size_t i = 0; i < Theme::kColors; ++i) t.colors[i] = i % 2 ? a : b;
      for (const Color& c : Palette::from_theme(t).entries)
        for (float v : {c.r, c.g, c.b, c.a}) {
          EXPECT_GE(v, 0.0f);
          EXPECT_LE(v, 1.0f);
        }
    }
}

}  // namespace
