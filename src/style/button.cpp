/*
 * Works out the colours of the button states from the palette at each call and stores nothing, so
 * a changed palette shows the next time a style is asked. The bordered looks keep a width of 1 in
 * every state, so only colours change between states, while links have no border at all.
 */
#include "src/style/button.hpp"

#include <optional>

namespace {

using ui::ButtonStyle;
using ui::Color;

// Border radius 0 and no shadow unless a state says otherwise.
ButtonStyle look(std::optional<Color> background, float border_width, Color border, Color text) {
  // Filled by position: shadow offset, background, corner radius, border width, border colour,
  // text colour. Reordering the fields of ui::ButtonStyle would break this.
  return ButtonStyle{{0, 0}, background, 0, border_width, border, text};
}

}  // namespace

ButtonStyle PrimaryButtonStyle::active() const {
  const auto& p = palette;
  return look(p.positive_soft().with_alpha(0.2f), 1, p.positive_soft(), p.text());
}
ButtonStyle PrimaryButtonStyle::hovered() const {
  const auto& p = palette;
  // Hovering doubles the fill's alpha from 0.2 to 0.4 and swaps the soft border colour for the
  // full one.
  return look(p.positive_soft().with_alpha(0.4f), 1, p.positive(), p.text());
}
ButtonStyle PrimaryButtonStyle::disabled() const {
  const auto& p = palette;
  return look(std::nullopt, 1, p.positive_soft().with_alpha(0.2f), p.text().with_alpha(0.2f));
}

ButtonStyle SecondaryButtonStyle::active() const {
  const auto& p = palette;
  return look(std::nullopt, 1, p.line().with_alpha(0.8f), p.text());
}
ButtonStyle SecondaryButtonStyle::hovered() const {
  const auto& p = palette;
  return look(p.strong_line().with_alpha(0.2f), 1, p.strong_line(), p.strong_text());
}
ButtonStyle SecondaryButtonStyle::disabled() const {
  const auto& p = palette;
  return look(std::nullopt, 1, p.line().with_alpha(0.2f), p.text().with_alpha(0.2f));
}

ButtonStyle DangerButtonStyle::active() const {
  const auto& p = palette;
  return look(std::nullopt, 1, p.negative_soft(), p.negative());
}
ButtonStyle DangerButtonStyle::hovered() const {
  const auto& p = palette;
  return look(p.negative().with_alpha(0.2f), 1, p.negative(), p.negative());
}
ButtonStyle DangerButtonStyle::disabled() const {
  const auto& p = palette;
  return look(std::nullopt, 1, p.negative_soft().with_alpha(0.2f), p.negative().with_alpha(0.2f));
}

ButtonStyle LinkButtonStyle::active() const {
  return look(std::nullopt, 0, Color::TRANSPARENT, palette.text());
}
ButtonStyle LinkButtonStyle::hovered() const {
  // Starts from active, so a change there carries over; the shadow offset is the only difference.
  ButtonStyle s = active();
  s.shadow_offset = {0, 1};
  return s;
}
ButtonStyle LinkButtonStyle::disabled() const {
  const Color& text = palette.text();
  // Halves the text colour's own alpha, so 0.8 becomes 0.4, where the other disabled looks use a
  // fixed 0.2.
  return look(std::nullopt, 0, Color::TRANSPARENT, text.with_alpha(text.a * 0.5f));
}
