/*
 * Formats one frame's step times as a line of text and writes it to the stream, then clears the
 * sums so the next frame starts from zero.
 */
#include "ui/frame_times.hpp"

#include <algorithm>

namespace ui {

namespace {

double milliseconds(std::chrono::nanoseconds d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

std::string FrameTimes::line(std::uint64_t frame, std::chrono::nanoseconds update,
                             std::chrono::nanoseconds view, std::chrono::nanoseconds draw,
                             std::optional<double> redrawn) {
  char text[160];
  int n = std::snprintf(text, sizeof text, "frame %llu: update %.2f ms, view %.2f ms, draw %.2f ms",
                        static_cast<unsigned long long>(frame), milliseconds(update),
                        milliseconds(view), milliseconds(draw));
  // snprintf returns the length the whole text would need, so n can pass the buffer's size; the
  // check keeps text + n inside it and the room left above zero.
  if (redrawn && n > 0 && static_cast<std::size_t>(n) < sizeof text)
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ", redrawn %.1f %%",
                       100 * *redrawn);
  return std::string(text, n > 0 ? std::min<std::size_t>(n, sizeof text - 1) : 0);
}

void FrameTimes::end_frame() {
  if (!out_) return;
  const std::string text = line(++frame_, spent_[0], spent_[1], spent_[2], redrawn_);
  std::fprintf(out_, "%s\n", text.c_str());
  std::fflush(out_);
  for (auto& s : spent_) s = {};
  // Without this, a frame that reports no share would print the previous frame's.
  redrawn_.reset();
}

}  // namespace ui
