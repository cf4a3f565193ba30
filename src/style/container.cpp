/*
 * Builds borderless container looks that set either the text colour or the background and leave
 * the other unset.
 */
#include "src/style/container.hpp"

ui::ContainerStyle TextContainerStyle::style() const {
  return {palette.text(), std::nullopt, 0, 0, ui::Color::TRANSPARENT};
}

ui::ContainerStyle PaneContainerStyle::style() const {
  return {std::nullopt, palette.pane_background(), 0, 0, ui::Color::TRANSPARENT};
}

ui::ContainerStyle PaneHighlightStyle::style() const {
  // No flag gives a transparent background, true the full field colour, false the same at 0.4.
  ui::Color background = !highlight   ? ui::Color::TRANSPARENT
                         : *highlight ? palette.field()
                                      : palette.field().with_alpha(0.4f);
  return {std::nullopt, background, 0, 0, ui::Color::TRANSPARENT};
}
