#pragma once
// How a gallery program starts: a window of the application's minimum size with its icon and
// the embedded fonts, and a failure to run told on stderr under the gallery's name.
#include <cstdio>
#include <utility>
#include <variant>

#include "assets/embedded.hpp"
#include "tests/ui/fonts.hpp"
#include "ui/run.hpp"

namespace test_support {

inline ui::Settings<std::monostate> gallery_settings(ui::Size size, ui::Color text_color) {
  ui::Settings<std::monostate> settings;
  settings.window.size = size;
  settings.window.min_size = ui::Size{426, 240};
  settings.window.icon = ui::WindowIcon{32, 32, assets::window_icon()};
  settings.fonts = {{ui::Font::DEFAULT, assets::iosevka()},
                    {test_fonts::DM_SANS_REGULAR, assets::dm_sans_regular()},
                    {test_fonts::DM_SANS_BOLD, assets::dm_sans_bold()},
                    {test_fonts::ICONS, assets::icons()}};
  settings.default_text_color = text_color;
  return settings;
}

template <class Program>
int run_gallery(const char* name, ui::Settings<std::monostate> settings) {
  auto result = ui::run<Program>(std::move(settings));
  if (!result) {
    std::fprintf(stderr, "%s: %s\n", name, result.error().message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace test_support
