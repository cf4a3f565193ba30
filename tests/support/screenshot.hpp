#pragma once
// Screenshots of a private X server, for tests that look at a window.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

class Xvfb;

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;

  // Pixels of the rectangle [x0, x1) x [y0, y1) for which predicate(r, g, b) holds.
  template <class P>
  std::size_t count(P predicate, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
    if (x1 < 0) x1 = width;
    if (y1 < 0) y1 = height;
    std::size_t n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        if (predicate(rgb[i], rgb[i + 1], rgb[i + 2])) ++n;
      }
    return n;
  }
};

// The whole screen of the server, through ImageMagick's `import`; nothing when it failed.
std::optional<Image> screenshot(const Xvfb& xvfb);

// Starts `program` on the server, waits (at most 20 s) for a screenshot on which `drawn` holds,
// stops the program and returns that screenshot; nothing when it never held.
std::optional<Image> screenshot_once_drawn(const Xvfb& xvfb, const std::string& program,
                                           const std::function<bool(const Image&)>& drawn);

}  // namespace test_support
