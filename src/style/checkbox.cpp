/*
 * Both looks ignore the checked flag; hovering adds a faint fill and a stronger border.
 */
#include "src/style/checkbox.hpp"

ui::CheckboxStyle CheckboxStyle::active(bool) const {
  return {ui::Color::TRANSPARENT, palette.positive(), 0, 1, palette.line()};
}
ui::CheckboxStyle CheckboxStyle::hovered(bool) const {
  return {palette.line().with_alpha(0.3f), palette.positive(), 0, 1, palette.strong_line()};
}
