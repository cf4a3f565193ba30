// Opens the gallery on a private X server, takes a screenshot and checks that it shows the
// gallery: its background, the accent and marker colours, and light text pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/spawn.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/xvfb.hpp"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// Reads a binary PPM (P6, maxval 255) as `import` writes it.
std::optional<Image> read_ppm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Image image;
  if (!(in >> magic >> image.width >> image.height >> maxval) || magic != "P6" || maxval != 255)
    return std::nullopt;
  in.get();
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  if (!in.read(reinterpret_cast<char*>(image.rgb.data()),
               static_cast<std::streamsize>(image.rgb.size())))
    return std::nullopt;
  return image;
}

std::size_t count(const Image& image, auto predicate) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    if (predicate(image.rgb[i], image.rgb[i + 1], image.rgb[i + 2])) ++n;
  return n;
}

bool near(int a, int b) { return std::abs(a - b) <= 3; }

bool is_marker(int r, int g, int b) { return near(r, 0xE0) && near(g, 0x40) && near(b, 0x40); }

// A screenshot of the whole screen, or nothing when `import` failed.
std::optional<Image> screenshot(const test_support::Xvfb& xvfb, const std::filesystem::path& file) {
  auto import =
      platform::Child::start({.argv = {"import", "-window", "root", "-depth", "8", file.string()},
                              .environment = xvfb.environment()});
  if (!import || !import->wait().success()) return std::nullopt;
  return read_ppm(file);
}

TEST(GalleryScreenshot, ShowsTextsAndColouredQuads) {
  auto xvfb = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(xvfb) << xvfb.error();
  auto gallery =
      platform::Child::start({.argv = {GALLERY_PATH}, .environment = xvfb->environment()});
  ASSERT_TRUE(gallery) << gallery.error();

  auto shot =
      std::filesystem::temp_directory_path() / ("gallery-" + std::to_string(getpid()) + ".ppm");
  std::optional<Image> image;
  // The window has drawn once the marker's red is on screen.
  const bool drawn = test_support::eventually(std::chrono::seconds(20), [&] {
    image = screenshot(*xvfb, shot);
    return image && count(*image, is_marker) > 100;
  });
  gallery->terminate();
  std::filesystem::remove(shot);

  ASSERT_TRUE(drawn);
  auto background =
      count(*image, [](int r, int g, int b) { return r == 0x16 && g == 0x1A && b == 0x23; });
  auto marker = count(*image, is_marker);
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
