#pragma once
// The widget interface. Widgets borrow their state from the application's records for one view
// pass; layout returns a node tree, draw writes primitives and names the cursor it wants, and
// on_event turns input into messages through the shell.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/event.hpp"
#include "ui/geometry.hpp"
#include "ui/hasher.hpp"
#include "ui/layout.hpp"
#include "ui/renderer.hpp"

namespace ui {

// What a parent hands down to drawing: the text colour of the enclosing container.
struct Defaults {
  Color text_color = Color::BLACK;
};

// The system clipboard (a memory one in tests).
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::optional<std::string> read() = 0;
  virtual void write(std::string_view text) = 0;
};

// Where widgets publish the messages an event produced.
template <class M>
class Shell {
 public:
  explicit Shell(std::vector<M>& messages) : messages_(&messages) {}
  void publish(M message) { messages_->push_back(std::move(message)); }

 private:
  std::vector<M>* messages_;
};

namespace detail {
// Lets `handle` publish messages of the inner type A and hands each, passed through `f`, to the
// outer shell: what a mapped widget and a mapped overlay do with an event.
template <class A, class B, class F, class Handle>
Status relay(Shell<B>& shell, F& f, Handle&& handle) {
  std::vector<A> local;
  Shell<A> inner(local);
  const Status status = handle(inner);
  for (auto& m : local) shell.publish(std::invoke(f, std::move(m)));
  return status;
}
}  // namespace detail

// A readable summary of a laid-out widget for tests: kind, its text, whether it reacts
// (a button with a message), and its children.
struct Description {
  std::string_view kind;
  std::string text;
  bool enabled = true;
  bool secret = false;  // a text input that holds a password or a code
  Rectangle bounds;
  std::vector<Description> children;

  // The kind and bounds every widget's description starts with.
  void start(std::string_view widget_kind, const Rectangle& widget_bounds) {
    kind = widget_kind;
    bounds = widget_bounds;
  }
};

// The part of a widget that does not depend on its message type.
class WidgetBase {
 public:
  virtual ~WidgetBase() = default;
  virtual Length width() const = 0;
  virtual Length height() const = 0;
  virtual Node layout(Renderer& renderer, const Limits& limits) = 0;
  // Draws into the renderer's list and returns the cursor the widget wants under `cursor`.
  virtual MouseInteraction draw(Renderer& renderer, const Defaults& defaults, Layout layout,
                                Point cursor, const Rectangle& viewport) = 0;
  // Feeds what the layout depends on into the hasher.
  virtual void hash_layout(Hasher& hasher) const = 0;
  virtual void describe(Description& out, Layout layout) const {
    out.start("widget", layout.bounds());
  }
};

template <class M>
class Element;
template <class M>
class OverlayElement;

template <class M>
class Widget : public WidgetBase {
 public:
  virtual Status on_event(const Event& event, Layout layout, Point cursor, Renderer& renderer,
                          Clipboard& clipboard, Shell<M>& shell) {
    (void)event, (void)layout, (void)cursor, (void)renderer, (void)clipboard, (void)shell;
    return Status::Ignored;
  }
  // A widget that shows something above the rest (a menu) returns it here.
  virtual std::optional<OverlayElement<M>> overlay(Layout layout) {
    (void)layout;
    return std::nullopt;
  }
};

// Something drawn above the whole view at an absolute position (a menu), laid out against the
// window's bounds.
template <class M>
class OverlayWidget {
 public:
  virtual ~OverlayWidget() = default;
  virtual Node layout(Renderer& renderer, Size bounds, Point position) = 0;
  virtual MouseInteraction draw(Renderer& renderer, const Defaults& defaults, Layout layout,
                                Point cursor) = 0;
  virtual void hash_layout(Hasher& hasher, Point position) const { (void)hasher, (void)position; }
  virtual Status on_event(const Event& event, Layout layout, Point cursor, Renderer& renderer,
                          Clipboard& clipboard, Shell<M>& shell) {
    (void)event, (void)layout, (void)cursor, (void)renderer, (void)clipboard, (void)shell;
    return Status::Ignored;
  }
};

template <class M>
class OverlayElement {
 public:
  OverlayElement(Point position, std::unique_ptr<OverlayWidget<M>> widget)
      : position_(position), widget_(std::move(widget)) {}

  Point position() const { return position_; }
  OverlayWidget<M>& widget() const { return *widget_; }

  template <class F>
  auto map(F f) &&;

 private:
  Point position_;
  std::unique_ptr<OverlayWidget<M>> widget_;
};

namespace detail {

template <class A, class B, class F>
class MappedOverlay final : public OverlayWidget<B> {
 public:
  MappedOverlay(OverlayElement<A> inner, F f) : inner_(std::move(inner)), f_(std::move(f)) {}
  Node layout(Renderer& r, Size bounds, Point position) override {
    return inner_.widget().layout(r, bounds, position);
  }
  MouseInteraction draw(Renderer& r, const Defaults& d, Layout l, Point cursor) override {
    return inner_.widget().draw(r, d, l, cursor);
  }
  void hash_layout(Hasher& h, Point position) const override {
    inner_.widget().hash_layout(h, position);
  }
  Status on_event(const Event& e, Layout l, Point cursor, Renderer& r, Clipboard& c,
                  Shell<B>& shell) override {
    return relay<A>(shell, f_, [&](Shell<A>& inner) {
      return inner_.widget().on_event(e, l, cursor, r, c, inner);
    });
  }

 private:
  OverlayElement<A> inner_;
  F f_;
};

}  // namespace detail

template <class M>
template <class F>
auto OverlayElement<M>::map(F f) && {
  using B = std::invoke_result_t<F&, M>;
  Point p = position_;
  return OverlayElement<B>(
      p, std::make_unique<detail::MappedOverlay<M, B, F>>(std::move(*this), std::move(f)));
}

}  // namespace ui
