#pragma once
#include <cstddef>
#include <span>

#include "ui/font.hpp"

// The four fonts embedded in the executable, by the names the views select them with.
struct Font {
  // The monospaced default: every text that names no font.
  static constexpr ui::Font IOSEVKA = ui::Font::DEFAULT;
  static constexpr ui::Font DM_SANS_REGULAR{"DM Sans Regular"};
  static constexpr ui::Font DM_SANS_BOLD{"DM Sans Bold"};
  static constexpr ui::Font ICONS{"Icons"};
};

// A font and its file bytes, static for the life of the program.
struct EmbeddedFont {
  ui::Font font;
  std::span<const std::byte> bytes;
};

// Every embedded font, the default one first.
std::span<const EmbeddedFont> embedded_fonts();
