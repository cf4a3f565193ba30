#pragma once
// The product's mark: five rounded bars, the two upper ones in the negative colour and the three
// lower ones in the positive colour. Its size follows from the bar measures alone.
#include <cstdint>

#include "src/theme/palette.hpp"
#include "ui/widget/leaf.hpp"

namespace widget {

struct Logo : ui::LeafWidget<Logo> {
  Logo(ui::Color bottom_color, ui::Color top_color, std::uint16_t unit, std::uint16_t long_bar,
       std::uint16_t short_bar)
      : bottom_color(bottom_color),
        top_color(top_color),
        unit(unit),
        long_bar(long_bar),
        short_bar(short_bar) {}

  ui::Color bottom_color;
  ui::Color top_color;
  std::uint16_t unit = 0;       // bar thickness and vertical step
  std::uint16_t long_bar = 0;   // bars 1, 3 and 5
  std::uint16_t short_bar = 0;  // bars 2 and 4

  // The sizes the screens use, in the signal colours: 104 x 72 on the loading screens, 39 x 27
  // in the brand header of the signed-out pages, 26 x 18 in the dashboard's top bar.
  static Logo loading(const Palette& palette) {
    return {palette.positive(), palette.negative(), 8, 48, 40};
  }
  static Logo brand(const Palette& palette) {
    return {palette.positive(), palette.negative(), 3, 18, 15};
  }
  static Logo top_bar(const Palette& palette) {
    return {palette.positive(), palette.negative(), 2, 12, 10};
  }

  ui::Size size() const;
  ui::Length width() const { return ui::Length::Shrink; }
  ui::Length height() const { return ui::Length::Shrink; }
  ui::Node layout(ui::Renderer&, const ui::Limits&) const { return ui::Node(size()); }
  ui::MouseInteraction draw(ui::Renderer& renderer, const ui::Defaults&, ui::Layout layout,
                            ui::Point, const ui::Rectangle&) const;
  void hash_layout(ui::Hasher& hasher) const;
  void describe(ui::Description& out, ui::Layout layout) const;
};

}  // namespace widget
