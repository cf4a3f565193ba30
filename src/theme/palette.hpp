#pragma once
// The seven theme colours and the 23-colour palette derived from them. Every style sheet, custom
// widget and pane body reads its colours from the palette by entry number; a theme change builds
// a new palette that replaces the shared one, never edits it.
#include <array>
#include <cstddef>
#include <memory>

#include "ui/geometry.hpp"

// Theme colours 0 to 6: background, text, lines, two further signal colours, positive and
// negative signal.
struct Theme {
  static constexpr std::size_t kColors = 7;
  std::array<ui::Color, kColors> colors;

  // The built-in theme: dark background, grey text, green up and red down.
  static Theme defaults();
  friend bool operator==(const Theme&, const Theme&) = default;
};

struct Palette {
  static constexpr std::size_t kEntries = 23;
  std::array<ui::Color, kEntries> entries;

  // Pure and total: the same theme gives the same palette, components stay in [0, 1].
  static Palette from_theme(const Theme& theme);

  const ui::Color& operator[](std::size_t entry) const { return entries[entry]; }
};

// Shared read-only by the application and the views built from it.
using SharedPalette = std::shared_ptr<const Palette>;
