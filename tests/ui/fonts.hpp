#pragma once
// A text engine with the application's four fonts, as the tests of the toolkit use them.
#include <memory>

#include "ui/font.hpp"
#include "ui/typeset/engine.hpp"

namespace test_fonts {

inline constexpr ui::Font DM_SANS_REGULAR{"DM Sans Regular"};
inline constexpr ui::Font DM_SANS_BOLD{"DM Sans Bold"};
inline constexpr ui::Font ICONS{"Icons"};

std::unique_ptr<ui::typeset::Engine> make_engine();

}  // namespace test_fonts
