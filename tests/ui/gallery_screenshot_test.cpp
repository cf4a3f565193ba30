// Opens the gallery on a private X server, takes a screenshot and checks that it shows the
// gallery: its background, the accent and marker colours, and light text pixels.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/xvfb.hpp"

extern char** environ;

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
  if (!in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size())))
    return std::nullopt;
  return image;
}

pid_t spawn(std::vector<std::string> args, const std::string& display) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = {"DISPLAY=" + display};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env_strings.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::size_t count(const Image& image, auto predicate) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    if (predicate(image.rgb[i], image.rgb[i + 1], image.rgb[i + 2])) ++n;
  return n;
}

bool near(int a, int b) { return std::abs(a - b) <= 3; }

TEST(GalleryScreenshot, ShowsTextsAndColouredQuads) {
  auto xvfb = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(xvfb) << xvfb.error();
  pid_t gallery = spawn({GALLERY_PATH}, xvfb->display());
  ASSERT_GT(gallery, 0);

  auto shot = std::filesystem::temp_directory_path() /
              ("gallery-" + std::to_string(getpid()) + ".ppm");
  std::optional<Image> image;
  // Wait until the window has drawn: the marker's red is on screen.
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pid_t import = spawn({"import", "-window", "root", "-depth", "8", shot.string()}, xvfb->display());
    ASSERT_GT(import, 0);
    if (wait_for(import) != 0) continue;
    image = read_ppm(shot);
    if (image && count(*image, [](int r, int g, int b) { return near(r, 0xE0) && near(g, 0x40) && near(b, 0x40); }) > 100)
      break;
  }
  kill(gallery, SIGTERM);
  wait_for(gallery);
  std::filesystem::remove(shot);

  ASSERT_TRUE(image);
  auto background = count(*image, [](int r, int g, int b) { return r == 0x16 && g == 0x1A && b == 0x23; });
  auto marker = count(*image, [](int r, int g, int b) { return near(r, 0xE0) && near(g, 0x40) && near(b, 0x40); });
  auto accent = count(*image, [](int r, int g, int b) { return near(r, 0x3B) && near(g, 0x99) && near(b, 0xFC); });
  auto light = count(*image, [](int r, int g, int b) { return r > 180 && g > 180 && b > 180; });
  auto rising = count(*image, [](int r, int g, int b) { return near(r, 0x2E) && near(g, 0xCC) && near(b, 0x71); });
  EXPECT_GT(background, 10000u);
  EXPECT_GT(marker, 200u);   // the circle of the custom widget
  EXPECT_GT(accent, 50u);    // the primary button's border
  EXPECT_GT(light, 500u);    // glyphs of the texts
  EXPECT_GT(rising, 200u);   // candle bodies of the canvas chart in the pane grid
}

}  // namespace
