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
Size initial_window_size(Size asked, Size minimum, std::optional<Size> work_area);

}  // namespace ui
