#pragma once
// The window's size as a stream: every resize at once, and the size still current a settling time
// after the last resize once more, marked settled (what is worth saving). The settling time runs
// on the run time's clock, so tests drive it with the manual clock.
#include <chrono>
#include <cstdint>

#include "ui/subscription.hpp"

namespace ui {

struct WindowResize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool settled = false;
  friend bool operator==(const WindowResize&, const WindowResize&) = default;
};

inline constexpr std::chrono::seconds kResizeSettleTime{2};

// Identity: a fixed tag and the settling time, so at most one such stream runs per time.
Subscription<WindowResize> window_resizes(std::chrono::nanoseconds settle = kResizeSettleTime);

}  // namespace ui
