/*
 * Builds the three looks through one helper, so they differ in colour alone. The bar's faint fill
 * appears on hover and stays while dragging, when the scroller reaches the full line colour.
 */
#include "src/style/scrollbar.hpp"

#include <optional>

namespace {

constexpr float kRadius = 5;

ui::ScrollbarStyle look(std::optional<ui::Color> bar, ui::Color scroller) {
  return {bar, kRadius, 0, ui::Color::TRANSPARENT, {scroller, kRadius, 0, ui::Color::TRANSPARENT}};
}

}  // namespace

ui::ScrollbarStyle ScrollbarStyle::active() const {
  return look(std::nullopt, palette.field().with_alpha(0.7f));
}
ui::ScrollbarStyle ScrollbarStyle::hovered() const {
  return look(palette.field().with_alpha(0.3f), palette.line().with_alpha(0.5f));
}
ui::ScrollbarStyle ScrollbarStyle::dragging() const {
  return look(palette.field().with_alpha(0.3f), palette.line());
}
