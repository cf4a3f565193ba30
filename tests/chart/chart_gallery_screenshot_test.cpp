// Opens the chart gallery on a private X server and checks through a screenshot that both
// charts drew: candles and volume bars on the left, lines, markers and amounts on the right.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "tests/support/screenshot.hpp"
#include "tests/support/xvfb.hpp"

namespace {

using test_support::Image;

bool near(int a, int b) { return std::abs(a - b) <= 3; }

auto colour(int r, int g, int b) {
  return [=](int pr, int pg, int pb) { return near(pr, r) && near(pg, g) && near(pb, b); };
}

const auto kRising = colour(0x26, 0xa6, 0x7a);
const auto kFalling = colour(0xe0, 0x4a, 0x4a);
const auto kMarker = colour(0xf0, 0xb4, 0x29);
const auto kText = [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; };

// The gallery's window is 1240 pixels wide: the candle chart fills the left half.
constexpr int kMiddle = 620;

TEST(ChartGalleryScreenshot, BothChartsDraw) {
  auto xvfb = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(xvfb) << xvfb.error();
  // The window has drawn once its colours are on screen.
  std::optional<Image> image = test_support::screenshot_once_drawn(
      *xvfb, CHART_GALLERY_PATH,
      [](const Image& shot) { return shot.count(kMarker, kMiddle) > 100; });
  ASSERT_TRUE(image);

  // Candle chart: rising outlines and volume bars, filled falling bodies, axis texts.
  EXPECT_GT(image->count(kRising, 0, 0, kMiddle), 1000u);
  EXPECT_GT(image->count(kFalling, 0, 0, kMiddle), 1000u);
  EXPECT_GT(image->count(kText, 500, 40, kMiddle, 700), 300u);  // value labels
  EXPECT_GT(image->count(kText, 0, 640, 500, 700), 100u);       // time labels
  // Tick chart: the bid line, the ask line, the markers and amount bars.
  EXPECT_GT(image->count(kRising, kMiddle), 300u);
  EXPECT_GT(image->count(kFalling, kMiddle), 300u);
  EXPECT_GT(image->count(kMarker, kMiddle), 300u);
  EXPECT_GT(image->count(kText, 1120, 40, 1240, 700), 300u);
}

}  // namespace
