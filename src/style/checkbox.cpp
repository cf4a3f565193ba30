#include "src/style/checkbox.hpp"

ui::CheckboxStyle CheckboxStyle::active(bool) const {
  return {ui::Color::TRANSPARENT, palette[11], 0, 1, palette[7]};
}
ui::CheckboxStyle CheckboxStyle::hovered(bool) const {
  return {palette[7].with_alpha(0.3f), palette[11], 0, 1, palette[9]};
}
