#pragma once
// A pressable area around any content. Its state lives in the application's record; the press
// message is published on release over the button after a press on it. Without a message the
// button looks disabled and ignores presses. A button is drawn whole or not at all: where its
// content needs more room than is left (a label taller or wider than the button can be), it takes
// no room, draws nothing and takes no input. Along an axis given a fixed length the author chose
// the box, and the content may reach into the padding (an icon in a small square).
#include <optional>

#include "ui/element.hpp"
#include "ui/style.hpp"

namespace ui {

struct ButtonState {
  bool is_pressed = false;
};

namespace detail {
enum class ButtonEvent { None, Pressed, Released, Clicked };
// The state machine of a button, shared by every message type.
ButtonEvent button_event(ButtonState& state, bool enabled, const Event& event, Rectangle bounds,
                         Point cursor);
MouseInteraction draw_button_frame(Renderer& renderer, const ButtonLooks& looks,
                                   const ButtonState& state, bool enabled, Rectangle bounds,
                                   Point cursor, ButtonStyle& chosen);
}  // namespace detail

template <class M>
class Button final : public Widget<M> {
 public:
  Button(ButtonState& state, Element<M> content) : state_(&state), content_(std::move(content)) {}

  Button& on_press(M message) & {
    on_press_ = std::move(message);
    return *this;
  }
  Button&& on_press(M message) && { return std::move(on_press(std::move(message))); }
  Button& padding(Padding p) & {
    padding_ = p.sanitized();
    return *this;
  }
  Button&& padding(Padding p) && { return std::move(padding(p)); }
  Button& width(Length w) & {
    width_ = w;
    return *this;
  }
  Button&& width(Length w) && { return std::move(width(w)); }
  Button& height(Length h) & {
    height_ = h;
    return *this;
  }
  Button&& height(Length h) && { return std::move(height(h)); }
  Button& min_width(float w) & {
    min_width_ = w;
    return *this;
  }
  Button&& min_width(float w) && { return std::move(min_width(w)); }
  Button& min_height(float h) & {
    min_height_ = h;
    return *this;
  }
  Button&& min_height(float h) && { return std::move(min_height(h)); }
  template <ButtonStyleSheet S>
  Button& style(const S& sheet) & {
    looks_ = ButtonLooks::from(sheet);
    return *this;
  }
  template <ButtonStyleSheet S>
  Button&& style(const S& sheet) && {
    return std::move(style(sheet));
  }

  Length width() const override { return width_; }
  Length height() const override { return height_; }

  Node layout(Renderer& renderer, const Limits& limits) override {
    Limits l = limits.min_width(min_width_)
                   .min_height(min_height_)
                   .width(width_)
                   .height(height_)
                   .pad(padding_);
    Node content = content_->layout(renderer, l);
    if (!fits(content.overflow_within())) return Node();  // left out: no child
    content.move_to({padding_.left, padding_.top});
    Size size = l.resolve(content.size()).pad(padding_.horizontal(), padding_.vertical());
    std::vector<Node> children;
    children.push_back(std::move(content));
    return Node(size, std::move(children));
  }

  MouseInteraction draw(Renderer& renderer, const Defaults&, Layout layout, Point cursor,
                        const Rectangle& viewport) override {
    if (left_out(layout)) return MouseInteraction::Idle;
    ButtonStyle style;
    MouseInteraction own = detail::draw_button_frame(
        renderer, looks_, *state_, on_press_.has_value(), layout.bounds(), cursor, style);
    MouseInteraction inner =
        content_->draw(renderer, Defaults{style.text_color}, layout.child(0), cursor, viewport);
    return std::max(own, inner);
  }

  void hash_layout(Hasher& h) const override {
    h.write_kind("button", padding_, width_, height_, min_width_, min_height_);
    content_->hash_layout(h);
  }

  void describe(Description& out, Layout layout) const override {
    if (left_out(layout)) {
      out.start("left_out", layout.bounds());
      return;
    }
    out.start("button", layout.bounds());
    out.enabled = on_press_.has_value();
    out.children.resize(1);
    content_->describe(out.children[0], layout.child(0));
  }

  Status on_event(const Event& event, Layout layout, Point cursor, Renderer& renderer,
                  Clipboard& clipboard, Shell<M>& shell) override {
    if (left_out(layout)) {
      // A press from before it was left out must not click it once it is back.
      if (const auto* m = std::get_if<mouse::Event>(&event);
          m && std::holds_alternative<mouse::ButtonReleased>(*m))
        state_->is_pressed = false;
      return Status::Ignored;
    }
    if (content_->on_event(event, layout.child(0), cursor, renderer, clipboard, shell) ==
        Status::Captured)
      return Status::Captured;
    switch (detail::button_event(*state_, on_press_.has_value(), event, layout.bounds(), cursor)) {
      case detail::ButtonEvent::None:
        return Status::Ignored;
      case detail::ButtonEvent::Clicked:
        shell.publish(*on_press_);
        return Status::Captured;
      case detail::ButtonEvent::Pressed:
      case detail::ButtonEvent::Released:
        return Status::Captured;
    }
    return Status::Ignored;
  }

  std::optional<OverlayElement<M>> overlay(Layout layout) override {
    if (left_out(layout)) return std::nullopt;
    return content_->overlay(layout.child(0));
  }

 private:
  static bool left_out(Layout layout) { return layout.child_count() == 0; }
  bool fits(Size overflow) const {
    auto fixed = [](const Length& l) { return l.kind == Length::Kind::Units; };
    return (fixed(width_) || overflow.width == 0) && (fixed(height_) || overflow.height == 0);
  }

  ButtonState* state_;
  Element<M> content_;
  std::optional<M> on_press_;
  Padding padding_{5};
  Length width_ = Length::Shrink;
  Length height_ = Length::Shrink;
  float min_width_ = 0;
  float min_height_ = 0;
  ButtonLooks looks_ = ButtonLooks::from(DefaultButtonStyle{});
};

template <class M>
Button<M> button(ButtonState& state, Element<M> content) {
  return Button<M>(state, std::move(content));
}

}  // namespace ui
