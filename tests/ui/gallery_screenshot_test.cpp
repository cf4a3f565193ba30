// Opens the gallery on a private X server, takes a screenshot and checks that it shows the
// gallery: its background, the accent and marker colours, and light text pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "tests/support/screenshot.hpp"
#include "tests/support/xvfb.hpp"

namespace {

using test_support::Image;

bool near(int a, int b) { return std::abs(a - b) <= 3; }

bool is_marker(int r, int g, int b) { return near(r, 0xE0) && near(g, 0x40) && near(b, 0x40); }

TEST(GalleryScreenshot, ShowsTextsAndColouredQuads) {
  auto xvfb = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(xvfb) << xvfb.error();
  // The window has drawn once its colours are on screen.
  std::optional<Image> image = test_support::screenshot_once_drawn(
      *xvfb, GALLERY_PATH, [](const Image& shot) { return shot.count(is_marker) > 100; });
  ASSERT_TRUE(image);
  auto background =
      image->count([](int r, int g, int b) { return r == 0x16 && g == 0x1A && b == 0x23; });
  auto marker = image->count(is_marker);
  auto accent = image->count(
      [](int r, int g, int b) { return near(r, 0x3B) && near(g, 0x99) && near(b, 0xFC); });
  auto light = image->count([](int r, int g, int b) { return r > 180 && g > 180 && b > 180; });
  auto rising = image->count(
      [](int r, int g, int b) { return near(r, 0x2E) && near(g, 0xCC) && near(b, 0x71); });
  EXPECT_GT(background, 10000u);
  EXPECT_GT(marker, 200u);  // the circle of the custom widget
  EXPECT_GT(accent, 50u);   // the primary button's border
  EXPECT_GT(light, 500u);   // glyphs of the texts
  EXPECT_GT(rising, 200u);  // candle bodies of the canvas chart in the pane grid
}

}  // namespace
