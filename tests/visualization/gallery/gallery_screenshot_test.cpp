// Opens the pane-body gallery on a private X server, takes a screenshot and checks that every
// band of panes holds drawn content: the pane fill, the rising and falling colours of the
// charts and tables, and text.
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

// Pixels of rows [top, bottom) that satisfy the predicate.
std::size_t count(const Image& image, int top, int bottom, auto predicate) {
  std::size_t n = 0;
  for (int y = top; y < bottom && y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* px = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
      if (predicate(px[0], px[1], px[2])) ++n;
    }
  return n;
}

bool near(int a, int b, int tolerance = 6) { return std::abs(a - b) <= tolerance; }
// The default theme's signal colours and its pane fill.
bool green(int r, int g, int b) { return near(r, 0) && near(g, 185) && near(b, 9); }
bool red(int r, int g, int b) { return near(r, 198) && near(g, 6) && near(b, 6); }
bool pane_fill(int r, int g, int b) { return near(r, 13, 2) && near(g, 13, 2) && near(b, 13, 2); }
bool text_grey(int r, int g, int b) { return r > 120 && r == g && g == b; }

std::optional<Image> screenshot(const test_support::Xvfb& xvfb, const std::filesystem::path& file) {
  auto import =
      platform::Child::start({.argv = {"import", "-window", "root", "-depth", "8", file.string()},
                              .environment = xvfb.environment()});
  if (!import || !import->wait().success()) return std::nullopt;
  return read_ppm(file);
}

TEST(VisualizationGalleryScreenshot, EveryBandOfPanesShowsContent) {
  auto xvfb = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(xvfb) << xvfb.error();
  auto gallery =
      platform::Child::start({.argv = {GALLERY_PATH}, .environment = xvfb->environment()});
  ASSERT_TRUE(gallery) << gallery.error();
  auto shot = std::filesystem::temp_directory_path() /
              ("visualization-gallery-" + std::to_string(getpid()) + ".ppm");
  std::optional<Image> image;
  // Drawn once the charts' colours are on screen.
  const bool drawn = test_support::eventually(std::chrono::seconds(20), [&] {
    image = screenshot(*xvfb, shot);
    return image && count(*image, 0, image->height, green) > 2000;
  });
  gallery->terminate();
  if (const char* keep = std::getenv("VISUALIZATION_GALLERY_SHOT"))
    std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(shot);
  ASSERT_TRUE(drawn);

  // Three bands of panes: charts, books and sales; tick chart, book, summary; list and small
  // bodies. Each holds pane fill, both signal colours and text.
  const int band = image->height / 3;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int top = band * i, bottom = band * (i + 1);
    EXPECT_GT(count(*image, top, bottom, pane_fill), 20000u);
    EXPECT_GT(count(*image, top, bottom, green), 150u);
    EXPECT_GT(count(*image, top, bottom, red), 100u);
    EXPECT_GT(count(*image, top, bottom, text_grey), 800u);
  }
}

}  // namespace
