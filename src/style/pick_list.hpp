#pragma once
// Drop-down lists of the dashboard and their menus.
#include "src/theme/palette.hpp"
#include "ui/widget/pick_list.hpp"

struct PickListStyle {
  const Palette& palette;
  ui::MenuStyle menu() const;
  ui::PickListStyle active() const;
  ui::PickListStyle hovered() const;
};
static_assert(ui::PickListStyleSheet<PickListStyle>);
