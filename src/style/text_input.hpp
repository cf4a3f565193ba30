#pragma once
// Text fields: the signed-out forms use fixed colours whatever the theme; the dashboard's fields
// follow the palette.
#include "src/theme/palette.hpp"
#include "ui/style.hpp"

struct TextInputStyle {
  ui::TextInputStyle active() const;
  ui::TextInputStyle focused() const;
  ui::TextInputStyle hovered() const { return active(); }
  ui::Color placeholder_color() const;
  ui::Color value_color() const;
  ui::Color selection_color() const;
};
static_assert(ui::TextInputStyleSheet<TextInputStyle>);

struct ThemedTextInputStyle {
  const Palette& palette;
  ui::TextInputStyle active() const;
  ui::TextInputStyle focused() const;
  ui::TextInputStyle hovered() const;
  ui::Color placeholder_color() const { return palette.dim_text(); }
  ui::Color value_color() const { return palette.text(); }
  ui::Color selection_color() const { return palette.line(); }
};
static_assert(ui::TextInputStyleSheet<ThemedTextInputStyle>);
