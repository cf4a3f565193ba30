#pragma once
// Check boxes of the settings menu, the module configuration and the create-account form; the
// same look for checked and unchecked boxes.
#include "src/theme/palette.hpp"
#include "ui/widget/checkbox.hpp"

struct CheckboxStyle {
  const Palette& palette;
  ui::CheckboxStyle active(bool checked) const;
  ui::CheckboxStyle hovered(bool checked) const;
};
static_assert(ui::CheckboxStyleSheet<CheckboxStyle>);
