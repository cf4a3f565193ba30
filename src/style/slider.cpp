/*
 * Builds both looks through one helper, so hovering changes the handle's colour and leaves the
 * rail as it was.
 */
#include "src/style/slider.hpp"

namespace {

ui::SliderStyle look(const Palette& p, ui::Color handle) {
  ui::HandleShape shape{ui::HandleShape::Rectangle{4, 0}};
  return {{p.dim_text(), p.background()},
          ui::SliderHandle{shape, handle, 0, ui::Color::TRANSPARENT}};
}

}  // namespace

ui::SliderStyle SliderStyle::active() const { return look(palette, palette.text()); }
ui::SliderStyle SliderStyle::hovered() const { return look(palette, palette.strong_text()); }
