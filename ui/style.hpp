#pragma once
// Style sheets: small value types answering "how does this widget look in this state". A sheet
// is any type with the queries below; widgets ask it once when the view is built and keep the
// answers, so sheets may be created per view pass at no cost.
#include <concepts>
#include <optional>

#include "ui/geometry.hpp"

namespace ui {

struct ButtonStyle {
  Vector shadow_offset;
  std::optional<Color> background = Color::rgb8(0xEE, 0xEE, 0xEE);
  float border_radius = 0;
  float border_width = 0;
  Color border_color = Color::TRANSPARENT;
  Color text_color = Color::BLACK;
};

template <class S>
concept ButtonStyleSheet = requires(const S& s) {
  { s.active() } -> std::convertible_to<ButtonStyle>;
  { s.hovered() } -> std::convertible_to<ButtonStyle>;
  { s.pressed() } -> std::convertible_to<ButtonStyle>;
  { s.disabled() } -> std::convertible_to<ButtonStyle>;
};

// How the other states follow from an active look by default. A sheet that wants these states
// calls them with its own active look; it does not derive from DefaultButtonStyle, whose states
// would follow the default's active look instead.
ButtonStyle default_hovered(ButtonStyle active);
ButtonStyle default_pressed(ButtonStyle active);
ButtonStyle default_disabled(ButtonStyle active);

// The look of a button that names no sheet. Final: a sheet writes out its own states.
struct DefaultButtonStyle final {
  ButtonStyle active() const {
    return {{0, 0}, Color::rgb8(0xEE, 0xEE, 0xEE), 2,
            1,      Color::rgb8(0xAA, 0xAA, 0xAA), Color::BLACK};
  }
  ButtonStyle hovered() const { return default_hovered(active()); }
  ButtonStyle pressed() const { return default_pressed(active()); }
  ButtonStyle disabled() const { return default_disabled(active()); }
};

inline ButtonStyle default_hovered(ButtonStyle active) {
  active.shadow_offset = active.shadow_offset + Vector{0, 1};
  return active;
}
inline ButtonStyle default_pressed(ButtonStyle active) {
  active.shadow_offset = {0, 0};
  return active;
}
inline ButtonStyle default_disabled(ButtonStyle active) {
  if (active.background)
    active.background = active.background->with_alpha(active.background->a * 0.5f);
  active.text_color = active.text_color.with_alpha(active.text_color.a * 0.5f);
  return active;
}

// The answers of a button sheet, kept by the widget.
struct ButtonLooks {
  ButtonStyle active, hovered, pressed, disabled;
  template <ButtonStyleSheet S>
  static ButtonLooks from(const S& sheet) {
    return {sheet.active(), sheet.hovered(), sheet.pressed(), sheet.disabled()};
  }
};

struct ContainerStyle {
  std::optional<Color> text_color;
  std::optional<Color> background;
  float border_radius = 0;
  float border_width = 0;
  Color border_color = Color::TRANSPARENT;
};

template <class S>
concept ContainerStyleSheet = requires(const S& s) {
  { s.style() } -> std::convertible_to<ContainerStyle>;
};

struct DefaultContainerStyle {
  ContainerStyle style() const { return {}; }
};

struct TextInputStyle {
  Color background = Color::WHITE;
  float border_radius = 5;
  float border_width = 1;
  Color border_color = Color::rgb8(0x7F, 0x7F, 0x7F);
};

template <class S>
concept TextInputStyleSheet = requires(const S& s) {
  { s.active() } -> std::convertible_to<TextInputStyle>;
  { s.focused() } -> std::convertible_to<TextInputStyle>;
  { s.hovered() } -> std::convertible_to<TextInputStyle>;
  { s.placeholder_color() } -> std::convertible_to<Color>;
  { s.value_color() } -> std::convertible_to<Color>;
  { s.selection_color() } -> std::convertible_to<Color>;
};

struct DefaultTextInputStyle {
  TextInputStyle active() const { return {}; }
  TextInputStyle focused() const {
    TextInputStyle s = active();
    s.border_color = Color::rgb8(0x5E, 0x5E, 0x5E);
    return s;
  }
  // Hovering looks like the idle state unless a sheet says otherwise.
  TextInputStyle hovered() const { return focused(); }
  Color placeholder_color() const { return Color::rgb8(0xB2, 0xB2, 0xB2); }
  Color value_color() const { return Color::rgb8(0x4C, 0x4C, 0x4C); }
  Color selection_color() const { return Color::rgb8(0xCC, 0xE5, 0xFF); }
};

struct TextInputLooks {
  TextInputStyle active, focused, hovered;
  Color placeholder, value, selection;
  template <TextInputStyleSheet S>
  static TextInputLooks from(const S& sheet) {
    return {sheet.active(),      sheet.focused(),        sheet.hovered(), sheet.placeholder_color(),
            sheet.value_color(), sheet.selection_color()};
  }
};

}  // namespace ui
