/*
 * Gives the fixed and the themed text fields their colours. Focus adds a border of width 1 to
 * both, but only the fixed look also changes its background.
 */
#include "src/style/text_input.hpp"

using ui::Color;

ui::TextInputStyle TextInputStyle::active() const {
  return {Color::rgb8(32, 37, 49), 0, 0, Color::TRANSPARENT};
}
ui::TextInputStyle TextInputStyle::focused() const {
  return {Color::rgb8(49, 54, 68), 0, 1, Color::rgb8(59, 153, 252)};
}
// The value colour below at 0.4 alpha, so the two should be changed together.
Color TextInputStyle::placeholder_color() const { return Color::rgb8(178, 178, 178, 0.4f); }
Color TextInputStyle::value_color() const { return Color::rgb8(178, 178, 178); }
Color TextInputStyle::selection_color() const { return Color::rgb8(52, 131, 227, 0.5f); }

ui::TextInputStyle ThemedTextInputStyle::active() const {
  return {palette.field(), 0, 0, Color::TRANSPARENT};
}
ui::TextInputStyle ThemedTextInputStyle::focused() const {
  return {palette.field(), 0, 1, palette.strong_line()};
}
// The border colour is set but, at width 0, not drawn.
ui::TextInputStyle ThemedTextInputStyle::hovered() const {
  return {palette.field(), 0, 0, palette.line()};
}
