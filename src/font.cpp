/*
 * Pairs each font the views select with its embedded bytes, in one table built on the first call.
 */
#include "src/font.hpp"

#include <array>

#include "assets/embedded.hpp"

std::span<const EmbeddedFont> embedded_fonts() {
  static const std::array<EmbeddedFont, 4> fonts{{
      {Font::IOSEVKA, assets::iosevka()},
      {Font::DM_SANS_REGULAR, assets::dm_sans_regular()},
      {Font::DM_SANS_BOLD, assets::dm_sans_bold()},
      {Font::ICONS, assets::icons()},
  }};
  return fonts;
}
