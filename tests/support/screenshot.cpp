/*
 * Captures the root window of a private X server by running `import` into a temporary PPM file,
 * which is then parsed into an `Image` and removed. `screenshot_once_drawn` starts a program and
 * repeats that capture until the caller's condition accepts a picture or the time runs out.
 */
#include "tests/support/screenshot.hpp"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/spawn.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/xvfb.hpp"

namespace test_support {
namespace {

// Reads a binary PPM (P6, maxval 255) as `import` writes it.
std::optional<Image> read_ppm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Image image;
  if (!(in >> magic >> image.width >> image.height >> maxval) || magic != "P6" || maxval != 255)
    return std::nullopt;
  // One whitespace byte separates the header from the pixels, and `>>` leaves it unread. Without
  // this every colour value would shift by one byte.
  in.get();
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  if (!in.read(reinterpret_cast<char*>(image.rgb.data()),
               static_cast<std::streamsize>(image.rgb.size())))
    return std::nullopt;
  return image;
}

}  // namespace

std::optional<Image> screenshot(const Xvfb& xvfb) {
  static std::atomic<int> serial{0};
  // The process id and the atomic counter keep file names apart between test processes and between
  // threads of one process.
  const auto shot =
      std::filesystem::temp_directory_path() /
      ("screenshot-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".ppm");
  auto import =
      platform::Child::start({.argv = {"import", "-window", "root", "-depth", "8", shot.string()},
                              .environment = xvfb.environment()});
  if (!import || !import->wait().success()) return std::nullopt;
  std::optional<Image> image = read_ppm(shot);
  std::filesystem::remove(shot);
  return image;
}

std::optional<Image> screenshot_once_drawn(const Xvfb& xvfb, const std::string& program,
                                           const std::function<bool(const Image&)>& drawn) {
  auto child = platform::Child::start({.argv = {program}, .environment = xvfb.environment()});
  if (!child) return std::nullopt;
  std::optional<Image> image;
  const bool held = eventually(std::chrono::seconds(20), [&] {
    // Each try overwrites `image`, so on success it holds the very picture that `drawn` accepted.
    image = screenshot(xvfb);
    return image && drawn(*image);
  });
  child->terminate();
  if (!held) return std::nullopt;
  return image;
}

}  // namespace test_support
