#include "ui/run.hpp"

#include <algorithm>
#include <cmath>

namespace ui::detail {

double clamp_scale(double scale) {
  return std::isfinite(scale) ? std::clamp(scale, kMinScaleFactor, kMaxScaleFactor) : 1.0;
}

}  // namespace ui::detail
