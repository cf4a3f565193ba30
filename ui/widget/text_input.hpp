#pragma once
// A one-line text field. Its state (focus, cursor, selection) lives in the application's record;
// every edit publishes the whole new text. A field that holds a secret (a password or a code)
// never copies to the clipboard, wipes every copy of the text it releases and draws it without
// the text cache; a secure field also shows dots, and holds a secret by that alone.
// Escape gives the focus up, so that a second Escape reaches the window's key bindings. A field
// given the focus (by a click, or from outside with `TextInputState::focus`, as Tab does) asks the
// scrollable list around it to scroll it into view.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "ui/element.hpp"
#include "ui/style.hpp"

namespace ui {

namespace detail {
struct TextInputCore;
// Overwrites a string's bytes, spare capacity included (for secrets).
void wipe(std::string& text) noexcept;
}  // namespace detail

class TextInputState {
 public:
  TextInputState() = default;
  // A fresh state that holds the keyboard focus, cursor at the end.
  static TextInputState focused() {
    TextInputState s;
    s.focus();
    return s;
  }

  bool is_focused() const { return focused_; }
  // Escape let the focus go and its release has not come yet: that release is still the field's.
  bool awaits_escape_release() const { return escape_pressed_; }
  void focus() {
    focused_ = true;
    reveal_ = true;
    move_cursor_to_end();
  }
  void unfocus() {
    focused_ = false;
    reveal_ = false;
    dragging_ = false;
    anchor_.reset();
  }
  void move_cursor_to_end() {
    position_ = kEnd;
    anchor_.reset();
  }
  void move_cursor_to_front() {
    position_ = 0;
    anchor_.reset();
  }
  void select_all() {
    anchor_ = 0;
    position_ = kEnd;
  }

 private:
  friend struct detail::TextInputCore;
  static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
  bool focused_ = false;
  bool dragging_ = false;
  bool escape_pressed_ = false;
  bool reveal_ = false;                // until a scrollable list around it scrolled it into view
  std::size_t position_ = 0;           // byte offset into the value; kEnd = its end
  std::optional<std::size_t> anchor_;  // the other end of the selection
  Modifiers modifiers_;
};

namespace detail {

struct TextInputCore {
  TextInputState* state = nullptr;
  std::string placeholder;
  std::string value;
  bool secure = false;
  bool secret = false;
  Font font = Font::DEFAULT;
  std::optional<float> size;
  Padding padding;
  Length width = Length::Fill;
  float max_width = kUnbounded;
  TextInputLooks looks = TextInputLooks::from(DefaultTextInputStyle{});

  TextInputCore() = default;
  TextInputCore(const TextInputCore&) = default;
  TextInputCore(TextInputCore&&) = default;
  ~TextInputCore();

  bool holds_secret() const { return secret || secure; }

  struct Outcome {
    Status status = Status::Ignored;
    std::optional<std::string> changed;
    bool submitted = false;
  };
  Outcome on_event(const Event& event, Layout layout, Point cursor, Renderer& renderer,
                   Clipboard& clipboard);
  Node layout(Renderer& renderer, const Limits& limits) const;
  MouseInteraction draw(Renderer& renderer, Layout layout, Point cursor) const;
  void hash_layout(Hasher& hasher) const;
  void describe(Description& out, Layout layout) const;

 private:
  struct Handler;  // one event's handling, step by step
};

}  // namespace detail

template <class M>
class TextInput final : public Widget<M> {
 public:
  TextInput(TextInputState& state, std::string_view placeholder, std::string_view value,
            std::function<M(std::string)> on_change)
      : on_change_(std::move(on_change)) {
    core_.state = &state;
    core_.placeholder = std::string(placeholder);
    core_.value.assign(value);  // no temporary copy left behind
  }

  TextInput& on_submit(M message) & {
    on_submit_ = std::move(message);
    return *this;
  }
  TextInput&& on_submit(M message) && { return std::move(on_submit(std::move(message))); }
  TextInput& secure(bool on) & {
    core_.secure = on;
    return *this;
  }
  TextInput&& secure(bool on) && { return std::move(secure(on)); }
  TextInput& secret(bool on) & {
    core_.secret = on;
    return *this;
  }
  TextInput&& secret(bool on) && { return std::move(secret(on)); }
  TextInput& font(Font f) & {
    core_.font = f;
    return *this;
  }
  TextInput&& font(Font f) && { return std::move(font(f)); }
  TextInput& size(float s) & {
    core_.size = s;
    return *this;
  }
  TextInput&& size(float s) && { return std::move(size(s)); }
  TextInput& padding(Padding p) & {
    core_.padding = p.sanitized();
    return *this;
  }
  TextInput&& padding(Padding p) && { return std::move(padding(p)); }
  TextInput& width(Length w) & {
    core_.width = w;
    return *this;
  }
  TextInput&& width(Length w) && { return std::move(width(w)); }
  TextInput& max_width(float w) & {
    core_.max_width = w;
    return *this;
  }
  TextInput&& max_width(float w) && { return std::move(max_width(w)); }
  template <TextInputStyleSheet S>
  TextInput& style(const S& sheet) & {
    core_.looks = TextInputLooks::from(sheet);
    return *this;
  }
  template <TextInputStyleSheet S>
  TextInput&& style(const S& sheet) && {
    return std::move(style(sheet));
  }

  Length width() const override { return core_.width; }
  Length height() const override { return Length::Shrink; }
  Node layout(Renderer& r, const Limits& limits) override { return core_.layout(r, limits); }
  MouseInteraction draw(Renderer& r, const Defaults&, Layout l, Point cursor,
                        const Rectangle&) override {
    return core_.draw(r, l, cursor);
  }
  void hash_layout(Hasher& h) const override { core_.hash_layout(h); }
  void describe(Description& out, Layout l) const override { core_.describe(out, l); }

  Status on_event(const Event& event, Layout layout, Point cursor, Renderer& renderer,
                  Clipboard& clipboard, Shell<M>& shell) override {
    auto outcome = core_.on_event(event, layout, cursor, renderer, clipboard);
    if (outcome.changed) {
      shell.publish(on_change_(std::move(*outcome.changed)));
      if (core_.holds_secret()) detail::wipe(*outcome.changed);
    }
    if (outcome.submitted && on_submit_) shell.publish(*on_submit_);
    return outcome.status;
  }

 private:
  detail::TextInputCore core_;
  std::function<M(std::string)> on_change_;
  std::optional<M> on_submit_;
};

template <class F>
auto text_input(TextInputState& state, std::string_view placeholder, std::string_view value,
                F on_change) {
  using M = std::invoke_result_t<F&, std::string>;
  return TextInput<M>(state, placeholder, value,
                      std::function<M(std::string)>(std::move(on_change)));
}

}  // namespace ui
