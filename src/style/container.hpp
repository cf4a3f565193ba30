#pragma once
// Container looks: the application's root (text colour only), the dashboard's panes, and the
// pane highlight, whose flag is given only to the pane it concerns.
#include <optional>

#include "src/theme/palette.hpp"
#include "ui/style.hpp"

struct TextContainerStyle {
  const Palette& palette;
  ui::ContainerStyle style() const;
};

struct PaneContainerStyle {
  const Palette& palette;
  ui::ContainerStyle style() const;
};

struct PaneHighlightStyle {
  const Palette& palette;
  std::optional<bool> highlight;
  ui::ContainerStyle style() const;
};

static_assert(ui::ContainerStyleSheet<TextContainerStyle>);
static_assert(ui::ContainerStyleSheet<PaneContainerStyle>);
static_assert(ui::ContainerStyleSheet<PaneHighlightStyle>);
