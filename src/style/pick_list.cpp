/*
 * Takes the list and menu colours from the palette. The menu's last two colours match the text and
 * fill of the hovered list, so both highlight alike.
 */
#include "src/style/pick_list.hpp"

namespace {
constexpr float kIconSize = 0.5f;
}

ui::MenuStyle PickListStyle::menu() const {
  const auto& p = palette;
  return {p.text(),
          p.background(),
          1,
          p.line().with_alpha(0.8f),
          p.strong_text(),
          p.strong_line().with_alpha(0.2f)};
}
ui::PickListStyle PickListStyle::active() const {
  const auto& p = palette;
  return {p.text(), ui::Color::TRANSPARENT, 0, 1, p.line().with_alpha(0.8f), kIconSize};
}
ui::PickListStyle PickListStyle::hovered() const {
  const auto& p = palette;
  return {p.strong_text(), p.strong_line().with_alpha(0.2f), 0, 1, p.strong_line(), kIconSize};
}
