/*
 * Holds a scale limiter, an area ratio and a delayed process exit.
 */
#include "ui/run.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace ui::detail {

double clamp_scale(double scale) {
  // NaN would pass through std::clamp unchanged, so non-finite scales become 1.
  return std::isfinite(scale) ? std::clamp(scale, kMinScaleFactor, kMaxScaleFactor) : 1.0;
}

double share(std::span<const gl::PixelRect> parts, Size size) {
  double covered = 0;
  // Overlapping parts count twice, so the result can exceed 1.
  for (const gl::PixelRect& p : parts)
    if (!p.empty()) covered += static_cast<double>(p.width) * p.height;
  const double whole = static_cast<double>(size.width) * size.height;
  return whole > 0 ? covered / whole : 0;
}

void end_process_after(std::chrono::milliseconds limit) {
  std::thread([limit] {
    std::this_thread::sleep_for(limit);
    // The application's last work is done; what it wrote still reaches its files.
    std::fflush(nullptr);
    // Skips static destructors and atexit handlers, and need not flush streams itself.
    std::_Exit(0);
  }).detach();
}

}  // namespace ui::detail
