// Opens the gallery on a private X server, takes a screenshot and checks that it shows the
// gallery: its background, the accent and marker colours, and light text pixels.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>

#include "tests/support/screenshot.hpp"
#include "tests/support/xvfb.hpp"

namespace {

using test_support::Image;

std::size_t count(const Image& image, auto predicate) { return image.count(predicate); }

bool near(int a, int b) { return std::abs(a - b) <= 3; }

TEST(GalleryScreenshot, ShowsTextsAndColouredQuads) {
  auto xvfb = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(xvfb) << xvfb.error();
  pid_t gallery = test_support::spawn_on(xvfb->display(), {GALLERY_PATH});
  ASSERT_GT(gallery, 0);

  std::optional<Image> image;
  // Wait until the window has drawn: the marker's red is on screen.
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    image = test_support::screenshot(xvfb->display());
    if (image && count(*image, [](int r, int g, int b) {
                   return near(r, 0xE0) && near(g, 0x40) && near(b, 0x40);
                 }) > 100)
      break;
  }
  kill(gallery, SIGTERM);
  test_support::wait_for(gallery);

  ASSERT_TRUE(image);
  auto background =
      count(*image, [](int r, int g, int b) { return r == 0x16 && g == 0x1A && b == 0x23; });
  auto marker = count(
      *image, [](int r, int g, int b) { return near(r, 0xE0) && near(g, 0x40) && near(b, 0x40); });
  auto accent = count(
      *image, [](int r, int g, int b) { return near(r, 0x3B) && near(g, 0x99) && near(b, 0xFC); });
  auto light = count(*image, [](int r, int g, int b) { return r > 180 && g > 180 && b > 180; });
  auto rising = count(
      *image, [](int r, int g, int b) { return near(r, 0x2E) && near(g, 0xCC) && near(b, 0x71); });
  EXPECT_GT(background, 10000u);
  EXPECT_GT(marker, 200u);  // the circle of the custom widget
  EXPECT_GT(accent, 50u);   // the primary button's border
  EXPECT_GT(light, 500u);   // glyphs of the texts
  EXPECT_GT(rising, 200u);  // candle bodies of the canvas chart in the pane grid
}

}  // namespace
