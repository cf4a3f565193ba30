#pragma once
// The colours a pane body draws with: the shared palette, read by the entries' names, and the
// seven theme colours that the style sheets are built from.
#include "src/theme/palette.hpp"

namespace visualization {

using ::Palette;

// The shared palette with the theme it was derived from; the bodies read only the palette.
struct ThemeHandle {
  SharedPalette palette;
  Theme theme;
  const Palette& colors() const { return *palette; }
};

}  // namespace visualization
