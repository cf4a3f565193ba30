/*
 * Registers the embedded fonts under the names the toolkit and the tests ask for, and throws when
 * one is refused, so no test runs on with a font missing.
 */
#include "tests/ui/fonts.hpp"

#include <stdexcept>

#include "assets/embedded.hpp"

namespace test_fonts {

std::unique_ptr<ui::typeset::Engine> make_engine() {
  auto engine = std::make_unique<ui::typeset::Engine>();
  auto add = [&](ui::Font font, std::span<const std::byte> bytes) {
    if (!engine->register_font(font.name, bytes)) throw std::runtime_error("font not loaded");
  };
  add(ui::Font::DEFAULT, assets::iosevka());
  add(DM_SANS_REGULAR, assets::dm_sans_regular());
  add(DM_SANS_BOLD, assets::dm_sans_bold());
  add(ICONS, assets::icons());
  return engine;
}

}  // namespace test_fonts
