/*
 * Derives the mark's size from its unit and long bar, and paints its five bars from the same
 * measures, offset by the laid-out bounds. The size feeds both the layout and its hash, so a
 * change to it must stay in size(), where both pick it up.
 */
#include "src/widget/logo.hpp"

namespace widget {

namespace {

// Measures are 16-bit on purpose: the sizes wrap exactly as the mark's definition says.
std::uint16_t times(unsigned n, std::uint16_t unit) { return static_cast<std::uint16_t>(n * unit); }

}  // namespace

ui::Size Logo::size() const {
  // For the loading mark, unit 8 and long bar 48 give 8 + 96 = 104 wide and 9 * 8 = 72 high.
  auto width = static_cast<std::uint16_t>(unit + times(2, long_bar));
  return {static_cast<float>(width), static_cast<float>(times(9, unit))};
}

ui::MouseInteraction Logo::draw(ui::Renderer& renderer, const ui::Defaults&, ui::Layout layout,
                                ui::Point, const ui::Rectangle&) const {
  struct Bar {
    std::uint16_t x, y, length;
    const ui::Color& color;
  };
  // Rows start two units apart and are one unit thick, which leaves a one-unit gap; the last
  // starts at 8 units and ends at 9, the full height.
  const Bar bars[] = {
      {times(5, unit), 0, long_bar, top_color},
      {times(3, unit), times(2, unit), short_bar, top_color},
      {unit, times(4, unit), long_bar, bottom_color},
      {times(3, unit), times(6, unit), short_bar, bottom_color},
      {times(5, unit), times(8, unit), long_bar, bottom_color},
  };
  const ui::Rectangle bounds = layout.bounds();
  // Integer division rounds down: a unit of 3 gives radius 1, not 1.5.
  const int half_unit = unit / 2;  // whole pixels, as the bars' sizes are
  const auto radius = static_cast<float>(half_unit);
  for (const Bar& bar : bars) {
    ui::Rectangle r{bounds.x + static_cast<float>(bar.x), bounds.y + static_cast<float>(bar.y),
                    static_cast<float>(bar.length), static_cast<float>(unit)};
    renderer.fill_quad({r, bar.color, radius, 0, ui::Color::TRANSPARENT});
  }
  return ui::MouseInteraction::Idle;
}

// The colours stay out of the hash because they do not affect the layout.
void Logo::hash_layout(ui::Hasher& hasher) const {
  const ui::Size s = size();
  hasher.write(static_cast<std::uint16_t>(s.width));
  hasher.write(static_cast<std::uint16_t>(s.height));
}

void Logo::describe(ui::Description& out, ui::Layout layout) const {
  out.kind = "logo";
  out.bounds = layout.bounds();
}

}  // namespace widget
