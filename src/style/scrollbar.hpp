#pragma once
// Scroll bars of the dashboard: invisible until hovered, the scroller always shown.
#include "src/theme/palette.hpp"
#include "ui/widget/scrollable.hpp"

struct ScrollbarStyle {
  const Palette& palette;
  ui::ScrollbarStyle active() const;
  ui::ScrollbarStyle hovered() const;
  ui::ScrollbarStyle dragging() const;
};
static_assert(ui::ScrollbarStyleSheet<ScrollbarStyle>);
