#include "src/style/container.hpp"

ui::ContainerStyle TextContainerStyle::style() const {
  return {palette[2], std::nullopt, 0, 0, ui::Color::TRANSPARENT};
}

ui::ContainerStyle PaneContainerStyle::style() const {
  return {std::nullopt, palette[1], 0, 0, ui::Color::TRANSPARENT};
}

ui::ContainerStyle PaneHighlightStyle::style() const {
  ui::Color background = !highlight   ? ui::Color::TRANSPARENT
                         : *highlight ? palette[8]
                                      : palette[8].with_alpha(0.4f);
  return {std::nullopt, background, 0, 0, ui::Color::TRANSPARENT};
}
