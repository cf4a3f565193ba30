// Opens the pane-body gallery on a private X server, takes a screenshot and checks that every
// band of panes holds drawn content: the pane fill, the rising and falling colours of the
// charts and tables, and text. VISUALIZATION_GALLERY_SHOT=<file.ppm> keeps the picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "tests/support/screenshot.hpp"
#include "tests/support/xvfb.hpp"

namespace {

using test_support::Image;

bool near(int a, int b, int tolerance = 6) { return std::abs(a - b) <= tolerance; }
// The default theme's signal colours and its pane fill.
bool green(int r, int g, int b) { return near(r, 0) && near(g, 185) && near(b, 9); }
bool red(int r, int g, int b) { return near(r, 198) && near(g, 6) && near(b, 6); }
bool pane_fill(int r, int g, int b) { return near(r, 13, 2) && near(g, 13, 2) && near(b, 13, 2); }
bool text_grey(int r, int g, int b) { return r > 120 && r == g && g == b; }

void keep(const Image& image, const char* path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
}

TEST(VisualizationGalleryScreenshot, EveryBandOfPanesShowsContent) {
  auto xvfb = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(xvfb) << xvfb.error();
  // The window has drawn once its colours are on screen.
  std::optional<Image> image = test_support::screenshot_once_drawn(
      *xvfb, GALLERY_PATH, [](const Image& shot) { return shot.count(green) > 2000; });
  ASSERT_TRUE(image);
  if (const char* path = std::getenv("VISUALIZATION_GALLERY_SHOT")) keep(*image, path);

  // Three bands of panes: charts, books and sales; tick chart, book, summary; list and small
  // bodies. Each holds pane fill, both signal colours and text.
  const int band = image->height / 3;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int top = band * i, bottom = band * (i + 1);
    EXPECT_GT(image->count(pane_fill, 0, top, -1, bottom), 20000u);
    EXPECT_GT(image->count(green, 0, top, -1, bottom), 150u);
    EXPECT_GT(image->count(red, 0, top, -1, bottom), 100u);
    EXPECT_GT(image->count(text_grey, 0, top, -1, bottom), 800u);
  }
}

}  // namespace
