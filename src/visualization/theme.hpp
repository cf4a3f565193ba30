#pragma once
// The colours a pane body draws with: the shared palette, read by the entries' names, and the
// seven theme colours that the style sheets are built from.
#include "src/theme/palette.hpp"
#include "src/theme/theme_handle.hpp"

namespace visualization {

using ::Palette;
// The bodies read only the handle's palette.
using ::ThemeHandle;

}  // namespace visualization
