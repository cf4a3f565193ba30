/*
 * Holds what a checkbox shows and turns a left press into an application message. The setters fill
 * in fields that layout and draw pass on to the plain functions in detail::checkbox. The checked
 * value is fixed at construction: a press only publishes a message, and the box looks different
 * once the application builds a new widget with the new value.
 */
#pragma once
// A box with a label; a press on either reports the opposite of the checked value.
#include <concepts>
#include <functional>
#include <optional>
#include <string>

#include "ui/element.hpp"

namespace ui {

struct CheckboxStyle {
  Color background = Color::rgb8(0xF2, 0xF3, 0xF5);
  Color checkmark_color = Color::rgb8(0x5E, 0x5E, 0x5E);
  float border_radius = 5;
  float border_width = 1;
  Color border_color = Color::rgb8(0xD6, 0xD6, 0xD6);
};

template <class S>
concept CheckboxStyleSheet = requires(const S& s, bool checked) {
  { s.active(checked) } -> std::convertible_to<CheckboxStyle>;
  { s.hovered(checked) } -> std::convertible_to<CheckboxStyle>;
};

struct DefaultCheckboxStyle {
  CheckboxStyle active(bool) const { return {}; }
  CheckboxStyle hovered(bool) const {
    CheckboxStyle s;
    s.background = Color::rgb8(0xE8, 0xE8, 0xE8);
    return s;
  }
};

namespace detail::checkbox {

// Both looks are worked out beforehand, so draw picks one by hover and needs no style sheet type.
struct Looks {
  CheckboxStyle active, hovered;
};

ui::Node layout(Renderer& renderer, const Limits& limits, Length width, const std::string& label,
                float box, float spacing, float text_size, Font font);
MouseInteraction draw(Renderer& renderer, const Defaults& defaults, const Looks& looks,
                      bool checked, const std::string& label, Layout layout, Point cursor,
                      float box, float spacing, float text_size, Font font,
                      std::optional<Color> text_color);

}  // namespace detail::checkbox

template <class M>
class Checkbox final : public Widget<M> {
 public:
  Checkbox(bool checked, std::string label, std::function<M(bool)> on_toggle)
      : checked_(checked), label_(std::move(label)), on_toggle_(std::move(on_toggle)) {}

  // A negative, infinite or NaN size becomes 0, for which draw leaves out the tick.
  Checkbox& size(float s) & {
    box_ = std::isfinite(s) && s > 0 ? s : 0;
    return *this;
  }
  // Inside the body the object is an lvalue, so the call picks the & overload and does not
  // recurse. The result refers to the same temporary and must be used within the same full
  // expression; the other && setters work alike.
  Checkbox&& size(float s) && { return std::move(size(s)); }
  Checkbox& spacing(float s) & {
    spacing_ = std::isfinite(s) && s > 0 ? s : 0;
    return *this;
  }
  Checkbox&& spacing(float s) && { return std::move(spacing(s)); }
  Checkbox& text_size(float s) & {
    text_size_ = s;
    return *this;
  }
  Checkbox&& text_size(float s) && { return std::move(text_size(s)); }
  Checkbox& font(Font f) & {
    font_ = f;
    return *this;
  }
  Checkbox&& font(Font f) && { return std::move(font(f)); }
  Checkbox& text_color(Color c) & {
    text_color_ = c;
    return *this;
  }
  Checkbox&& text_color(Color c) && { return std::move(text_color(c)); }
  Checkbox& width(Length w) & {
    width_ = w;
    return *this;
  }
  Checkbox&& width(Length w) && { return std::move(width(w)); }
  // Asks the sheet right away, with the checked value given at construction, and keeps the two
  // results, so the sheet need not outlive the call.
  template <CheckboxStyleSheet S>
  Checkbox& style(const S& sheet) & {
    looks_ = {sheet.active(checked_), sheet.hovered(checked_)};
    return *this;
  }
  template <CheckboxStyleSheet S>
  Checkbox&& style(const S& sheet) && {
    return std::move(style(sheet));
  }

  Length width() const override { return width_; }
  Length height() const override { return Length::Shrink; }

  ui::Node layout(Renderer& renderer, const Limits& limits) override {
    return detail::checkbox::layout(renderer, limits, width_, label_, box_, spacing_, text_size_,
                                    font_);
  }

  MouseInteraction draw(Renderer& renderer, const Defaults& defaults, Layout layout, Point cursor,
                        const Rectangle&) override {
    return detail::checkbox::draw(renderer, defaults, looks_, checked_, label_, layout, cursor,
                                  box_, spacing_, text_size_, font_, text_color_);
  }

  void hash_layout(Hasher& h) const override {
    h.write_kind("checkbox", std::string_view(label_), box_, spacing_, text_size_, width_);
  }

  void describe(Description& out, Layout layout) const override {
    out.start("checkbox", layout.bounds());
    out.text = label_;
    out.enabled = checked_;
  }

  // The order of the tests matters: press is null for anything but a button press, so it is
  // checked before its button is read. The whole bounds count, including the gap and any spare
  // width.
  Status on_event(const Event& event, Layout layout, Point cursor, Renderer&, Clipboard&,
                  Shell<M>& shell) override {
    const auto* mouse_event = std::get_if<mouse::Event>(&event);
    const auto* press = mouse_event ? std::get_if<mouse::ButtonPressed>(mouse_event) : nullptr;
    if (!press || press->button != MouseButton::Left || !layout.bounds().contains(cursor))
      return Status::Ignored;
    // With checked_ true the callback gets false, and a second press before a rebuild sends false
    // again. The callback must not be empty, as calling an empty std::function throws.
    shell.publish(on_toggle_(!checked_));
    return Status::Captured;
  }

 private:
  bool checked_;
  std::string label_;
  std::function<M(bool)> on_toggle_;
  float box_ = 20;
  float spacing_ = 15;
  float text_size_ = kDefaultTextSize;
  Font font_ = Font::DEFAULT;
  // Empty means the text colour inherited through Defaults.
  std::optional<Color> text_color_;
  Length width_ = Length::Shrink;
  // Passing false suits a checked box too, since the default looks ignore that flag.
  detail::checkbox::Looks looks_{DefaultCheckboxStyle{}.active(false),
                                 DefaultCheckboxStyle{}.hovered(false)};
};

// M cannot be deduced from the arguments, so callers must name it; F is deduced.
template <class M, class F>
Checkbox<M> checkbox(bool checked, std::string label, F on_toggle) {
  return Checkbox<M>(checked, std::move(label), std::move(on_toggle));
}

}  // namespace ui
