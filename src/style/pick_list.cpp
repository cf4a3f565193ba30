#include "src/style/pick_list.hpp"

namespace {
constexpr float kIconSize = 0.5f;
}

ui::MenuStyle PickListStyle::menu() const {
  const auto& p = palette;
  return {p[2], p[0], 1, p[7].with_alpha(0.8f), p[4], p[9].with_alpha(0.2f)};
}
ui::PickListStyle PickListStyle::active() const {
  const auto& p = palette;
  return {p[2], ui::Color::TRANSPARENT, 0, 1, p[7].with_alpha(0.8f), kIconSize};
}
ui::PickListStyle PickListStyle::hovered() const {
  const auto& p = palette;
  return {p[4], p[9].with_alpha(0.2f), 0, 1, p[9], kIconSize};
}
