#pragma once
// One built view, laid out at a size: routes events (overlay first), collects messages and draws
// into a display list. The loop (`ui/live_view.hpp`) builds one whenever the state changed; tests
// use it without a window.
#include <optional>
#include <vector>

#include "ui/element.hpp"

namespace ui {

template <class M>
class UserInterface {
 public:
  UserInterface(Element<M> root, Size bounds, Renderer& renderer)
      : root_(std::move(root)), bounds_(bounds) {
    TextFocus* before = renderer.lend_text_focus(&text_focus_);
    node_ = root_->layout(renderer, Limits({0, 0}, bounds));
    overlay_ = root_->overlay(Layout(node_));
    if (overlay_) overlay_node_ = overlay_->widget().layout(renderer, bounds, overlay_->position());
    renderer.lend_text_focus(before);
  }
  UserInterface(const UserInterface&) = delete;
  UserInterface& operator=(const UserInterface&) = delete;

  // Hands one event to the overlay and then the view, the cursor at `cursor` (where the event left
  // it); returns what became of the event.
  Routed route(const Event& event, Point cursor, Renderer& renderer, Clipboard& clipboard,
               std::vector<M>& messages) {
    Shell<M> shell(messages);
    TextFocus* before = renderer.lend_text_focus(&text_focus_);
    text_focus_.arrive(event);
    Status status = Status::Ignored;
    Point base_cursor = cursor;
    if (overlay_) {
      status = overlay_->widget().on_event(event, Layout(overlay_node_), cursor, renderer,
                                           clipboard, shell);
      // The view underneath must not see the cursor while it is over the overlay.
      if (overlay_node_.bounds.contains(cursor)) base_cursor = kNoCursor;
    }
    if (status == Status::Ignored)
      status = renderer.with_event_viewport(Rectangle::with_size(bounds_), [&] {
        return root_->on_event(event, Layout(node_), base_cursor, renderer, clipboard, shell);
      });
    const Routed routed{status, text_focus_.held()};
    renderer.lend_text_focus(before);
    return routed;
  }

  // Whether one of the view's text inputs holds the keyboard focus as `event` arrives.
  bool text_input_focused(const Event& event) {
    text_focus_.arrive(event);
    return text_focus_.held();
  }

  MouseInteraction draw(Renderer& renderer, const Defaults& defaults, Point cursor) {
    Rectangle viewport = Rectangle::with_size(bounds_);
    Point base_cursor = cursor;
    MouseInteraction overlay_interaction = MouseInteraction::Idle;
    if (overlay_) {
      if (overlay_node_.bounds.contains(cursor)) base_cursor = kNoCursor;
      Layer before = renderer.set_layer(Layer::Overlay);
      overlay_interaction =
          overlay_->widget().draw(renderer, defaults, Layout(overlay_node_), cursor);
      renderer.set_layer(before);
    }
    MouseInteraction base = root_->draw(renderer, defaults, Layout(node_), base_cursor, viewport);
    return overlay_ && overlay_node_.bounds.contains(cursor) ? overlay_interaction : base;
  }

  const Node& layout() const { return node_; }
  Element<M>& root() { return root_; }
  Description describe() const {
    Description d;
    root_->describe(d, Layout(node_));
    return d;
  }

 private:
  Element<M> root_;
  Size bounds_;
  Node node_;
  std::optional<OverlayElement<M>> overlay_;
  Node overlay_node_;
  TextFocus text_focus_;  // lent to the widgets by address
};

}  // namespace ui
