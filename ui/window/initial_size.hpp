#pragma once
// The size a window opens at, from a size asked for (a stored one may be anything).
#include <optional>

#include "ui/geometry.hpp"

namespace ui {

// Far beyond any screen, and a whole number that converts to an int.
inline constexpr float kLargestWindowSide = 1 << 24;

// `asked` held between `minimum` and the work area of the monitor, when known; where the work
// area is smaller than the minimum, the minimum wins. A side that is not a positive finite number
// takes the minimum. No side exceeds kLargestWindowSide.
// `asked`, `minimum` and the result are logical pixels; the work area is screen pixels, and the
// window system opens the window at the result times `scale` (the monitor's content scale), so
// the result is held to the whole logical pixels that fit the work area at that scale. A scale
// that is not a positive finite number counts as 1.
Size initial_window_size(Size asked, Size minimum, std::optional<Size> work_area, float scale = 1);

}  // namespace ui
