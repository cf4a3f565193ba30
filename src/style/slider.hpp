#pragma once
// Sliders of the dashboard: a thin square handle over a two-colour rail.
#include "src/theme/palette.hpp"
#include "ui/widget/slider.hpp"

struct SliderStyle {
  const Palette& palette;
  ui::SliderStyle active() const;
  ui::SliderStyle hovered() const;
  ui::SliderStyle dragging() const { return hovered(); }
};
static_assert(ui::SliderStyleSheet<SliderStyle>);
