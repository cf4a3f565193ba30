#include "src/style/button.hpp"

#include <optional>

namespace {

using ui::ButtonStyle;
using ui::Color;

// Border radius 0 and no shadow unless a state says otherwise.
ButtonStyle look(std::optional<Color> background, float border_width, Color border, Color text) {
  return ButtonStyle{{0, 0}, background, 0, border_width, border, text};
}

}  // namespace

ButtonStyle PrimaryButtonStyle::active() const {
  const auto& p = palette;
  return look(p[12].with_alpha(0.2f), 1, p[12], p[2]);
}
ButtonStyle PrimaryButtonStyle::hovered() const {
  const auto& p = palette;
  return look(p[12].with_alpha(0.4f), 1, p[11], p[2]);
}
ButtonStyle PrimaryButtonStyle::disabled() const {
  const auto& p = palette;
  return look(std::nullopt, 1, p[12].with_alpha(0.2f), p[2].with_alpha(0.2f));
}

ButtonStyle SecondaryButtonStyle::active() const {
  const auto& p = palette;
  return look(std::nullopt, 1, p[7].with_alpha(0.8f), p[2]);
}
ButtonStyle SecondaryButtonStyle::hovered() const {
  const auto& p = palette;
  return look(p[9].with_alpha(0.2f), 1, p[9], p[4]);
}
ButtonStyle SecondaryButtonStyle::disabled() const {
  const auto& p = palette;
  return look(std::nullopt, 1, p[7].with_alpha(0.2f), p[2].with_alpha(0.2f));
}

ButtonStyle DangerButtonStyle::active() const {
  const auto& p = palette;
  return look(std::nullopt, 1, p[15], p[14]);
}
ButtonStyle DangerButtonStyle::hovered() const {
  const auto& p = palette;
  return look(p[14].with_alpha(0.2f), 1, p[14], p[14]);
}
ButtonStyle DangerButtonStyle::disabled() const {
  const auto& p = palette;
  return look(std::nullopt, 1, p[15].with_alpha(0.2f), p[14].with_alpha(0.2f));
}

ButtonStyle LinkButtonStyle::active() const {
  return look(std::nullopt, 0, Color::TRANSPARENT, palette[2]);
}
ButtonStyle LinkButtonStyle::hovered() const {
  ButtonStyle s = active();
  s.shadow_offset = {0, 1};
  return s;
}
ButtonStyle LinkButtonStyle::disabled() const {
  const Color& text = palette[2];
  return look(std::nullopt, 0, Color::TRANSPARENT, text.with_alpha(text.a * 0.5f));
}
