/*
 * Turns left-button drags into messages and shows the value it was built with. A press inside the
 * bounds sets the flag in the caller's `SliderState`, moves report while it is set, and a release
 * clears it. Reporting never changes `value_`, so the handle moves only when a slider is built
 * with the new value. Work that does not depend on the message type goes to `detail::slider`.
 */
#pragma once
// A horizontal slider over a range of f32 values, snapped to a step. Pressing on it and dragging
// report each new value; nothing is reported on release.
#include <concepts>
#include <functional>
#include <utility>
#include <variant>

#include "ui/element.hpp"

namespace ui {

// Owned by the caller, so that a drag survives the replacement of the widget. The slider keeps a
// pointer to it and must not outlive it.
struct SliderState {
  bool is_dragging = false;
};

struct HandleShape {
  struct Rectangle {
    float width = 8;
    float border_radius = 4;
  };
  struct Circle {
    float radius = 7;
  };
  // Exactly one shape is held; drawing takes the circle branch whenever this is not a rectangle.
  std::variant<Rectangle, Circle> value = Rectangle{};
};

struct SliderHandle {
  HandleShape shape;
  Color color = Color::rgb8(0xDD, 0xDD, 0xDD);
  float border_width = 1;
  Color border_color = Color::rgb8(0x99, 0x99, 0x99);
};

struct SliderStyle {
  // The first colour paints the upper strip of the rail, the second the strip directly below it.
  std::pair<Color, Color> rail_colors{Color::rgb8(0x99, 0x99, 0x99), Color::WHITE};
  SliderHandle handle;
};

template <class S>
concept SliderStyleSheet = requires(const S& s) {
  { s.active() } -> std::convertible_to<SliderStyle>;
  { s.hovered() } -> std::convertible_to<SliderStyle>;
  { s.dragging() } -> std::convertible_to<SliderStyle>;
};

// Only the handle's colour differs between the three looks, darkening from 0xDD through 0xC8 to
// 0xB4.
struct DefaultSliderStyle {
  SliderStyle active() const { return {}; }
  SliderStyle hovered() const {
    SliderStyle s;
    s.handle.color = Color::rgb8(0xC8, 0xC8, 0xC8);
    return s;
  }
  SliderStyle dragging() const {
    SliderStyle s;
    s.handle.color = Color::rgb8(0xB4, 0xB4, 0xB4);
    return s;
  }
};

namespace detail::slider {

// The three looks are stored as plain values, so drawing needs no template and the style sheet may
// go away after `style` returns.
struct Looks {
  SliderStyle active, hovered, dragging;
};

// The value at `x` over `bounds`: snapped to whole steps from `start`, kept inside the range.
float value_at(Rectangle bounds, float x, float start, float end, float step);
// Dragging takes precedence over hovering for both the look and the returned interaction, even
// with the pointer outside the bounds.
MouseInteraction draw(Renderer& renderer, const Looks& looks, const SliderState& state,
                      Rectangle bounds, Point cursor, float start, float end, float value);

}  // namespace detail::slider

template <class M>
class Slider final : public Widget<M> {
 public:
  Slider(SliderState& state, float start, float end, float value, std::function<M(float)> on_change)
      : state_(&state), start_(start), end_(end), value_(value), on_change_(std::move(on_change)) {}

  Slider& step(float s) & {
    // A step that is zero, negative or not finite turns snapping off in `value_at`.
    step_ = s;
    return *this;
  }
  // Inside this overload `*this` is an lvalue, so the call reaches the `&` version and does not
  // recurse. The pairs let a chain on a temporary end as an rvalue.
  Slider&& step(float s) && { return std::move(step(s)); }
  Slider& width(Length w) & {
    width_ = w;
    return *this;
  }
  Slider&& width(Length w) && { return std::move(width(w)); }
  Slider& height(float h) & {
    height_ = h;
    return *this;
  }
  Slider&& height(float h) && { return std::move(height(h)); }
  template <SliderStyleSheet S>
  Slider& style(const S& sheet) & {
    looks_ = {sheet.active(), sheet.hovered(), sheet.dragging()};
    return *this;
  }
  template <SliderStyleSheet S>
  Slider&& style(const S& sheet) && {
    return std::move(style(sheet));
  }

  Length width() const override { return width_; }
  Length height() const override { return Length(height_); }

  ui::Node layout(Renderer&, const Limits& limits) override {
    return ui::Node(limits.width(width_).height(Length(height_)).resolve({0, height_}));
  }

  MouseInteraction draw(Renderer& renderer, const Defaults&, Layout layout, Point cursor,
                        const Rectangle&) override {
    // Draws `value_`, not `reported_`: what is shown follows the value passed in.
    return detail::slider::draw(renderer, looks_, *state_, layout.bounds(), cursor, start_, end_,
                                value_);
  }

  // Only the sizes enter the hash, as value, range and looks do not affect the layout.
  void hash_layout(Hasher& h) const override { h.write_kind("slider", width_, height_); }

  void describe(Description& out, Layout layout) const override {
    out.start("slider", layout.bounds());
  }

  Status on_event(const Event& event, Layout layout, Point cursor, Renderer&, Clipboard&,
                  Shell<M>& shell) override {
    const auto* mouse_event = std::get_if<mouse::Event>(&event);
    if (!mouse_event) return Status::Ignored;
    const Rectangle bounds = layout.bounds();
    auto report = [&] {
      const float value = detail::slider::value_at(bounds, cursor.x, start_, end_, step_);
      // Moves within one step publish nothing: over 0 to 10 on 100 pixels with step 1, offsets 31
      // and 34 both give 3.
      if (value != reported_) {
        reported_ = value;
        shell.publish(on_change_(value));
      }
    };
    if (const auto* press = std::get_if<mouse::ButtonPressed>(mouse_event)) {
      if (press->button != MouseButton::Left || !bounds.contains(cursor)) return Status::Ignored;
      state_->is_dragging = true;
      // The press itself reports, so a click without any movement is enough to choose a value.
      report();
      return Status::Captured;
    }
    // From here on the bounds are not tested: a drag goes on outside the slider, with the value
    // held at the nearer end of the range.
    if (!state_->is_dragging) return Status::Ignored;
    if (std::holds_alternative<mouse::CursorMoved>(*mouse_event)) {
      report();
      return Status::Captured;
    }
    if (const auto* release = std::get_if<mouse::ButtonReleased>(mouse_event);
        release && release->button == MouseButton::Left) {
      state_->is_dragging = false;
      return Status::Captured;
    }
    return Status::Ignored;
  }

 private:
  SliderState* state_;
  float start_, end_, value_;
  // Starts as the given value, so pressing where the value already stands publishes nothing. It
  // must stay declared after `value_`, which initializes it.
  float reported_ = value_;
  float step_ = 1;
  std::function<M(float)> on_change_;
  Length width_ = Length::Fill;
  float height_ = 22;
  detail::slider::Looks looks_{DefaultSliderStyle{}.active(), DefaultSliderStyle{}.hovered(),
                               DefaultSliderStyle{}.dragging()};
};

template <class M, class F>
Slider<M> slider(SliderState& state, float start, float end, float value, F on_change) {
  return Slider<M>(state, start, end, value, std::move(on_change));
}

}  // namespace ui
