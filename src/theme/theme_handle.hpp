#pragma once
// The colours a view draws with, as the application hands them down: its shared palette and the
// theme that palette was derived from. Copying a handle shares the palette, never copies it.
#include "src/theme/palette.hpp"

struct ThemeHandle {
  SharedPalette palette;
  Theme theme;
  const Palette& colors() const { return *palette; }
};
