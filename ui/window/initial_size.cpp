/*
 * Works out a window's opening size, each side on its own, in logical pixels.
 */
#include "ui/window/initial_size.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

float hold(float asked, float least, float most) {
  if (!(asked > 0) || !std::isfinite(asked)) asked = least;
  // The minimum comes after the work area, so it wins: 900 asked, least 400, most 300 gives 400.
  return std::min(std::max(std::min(asked, most), least), kLargestWindowSide);
}

}  // namespace

Size initial_window_size(Size asked, Size minimum, std::optional<Size> work_area, float scale) {
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  Size most{kLargestWindowSide, kLargestWindowSide};
  // Rounded down to fit: 1000 screen pixels at scale 1.5 give 666, as 667 would need 1000.5.
  if (work_area)
    most = {std::floor(work_area->width / scale), std::floor(work_area->height / scale)};
  return {hold(asked.width, minimum.width, most.width),
          hold(asked.height, minimum.height, most.height)};
}

}  // namespace ui
