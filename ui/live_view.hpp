#pragma once
// The view between two frames: built from the application's state, laid out at a size, handed the
// window's events one at a time, and drawn.
//
// A program that fell behind (a slow frame, a busy machine, a paused process) gets several events
// from the window system at once. Each of them still meets the screen the ones before it left:
// when an event yields messages, they are applied before the next event is routed, and the view
// is built again from the changed state first. An event that yields none costs no rebuild: what
// it changed of widget state (focus, caret, scroll offset, a pressed button, the pane grid) lives
// in the application's records, which the built view borrows, so the next event finds it there.
// The runner and the test harness both deliver batches through `deliver`.
#include <concepts>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/display_list.hpp"
#include "ui/typeset/engine.hpp"
#include "ui/user_interface.hpp"

namespace ui {

// What the owner of a live view does around each event of a batch.
template <class H, class M>
concept BatchHooks = requires(H& hooks, Event& event, const Event& routed_event, Routed routed,
                              std::vector<M>& messages) {
  // Prepares the event for the widgets (pointer positions in the view's coordinates, say) and
  // tells whether they see it at all.
  { hooks.admit(event) } -> std::same_as<bool>;
  // The size the view is laid out at when it is rebuilt within the batch.
  { hooks.size() } -> std::same_as<Size>;
  // Takes the event after the widgets (the subscriptions see it, with what the widgets made of
  // it) and applies the widgets' messages with any others now due; true when the state changed.
  { hooks.settle(routed_event, routed, messages) } -> std::same_as<bool>;
};

template <class M>
class LiveView {
 public:
  LiveView(typeset::Engine& text, std::function<Element<M>()> view)
      : text_(&text), view_(std::move(view)) {}

  // Builds the view from the state as it is now and lays it out at `size`.
  void rebuild(Size size) {
    ui_.reset();
    Renderer renderer(*text_, scratch_);
    ui_.emplace(view_(), size, renderer);
    scratch_.clear();
    stale_ = false;
  }

  // Draws the built view into `list` with the cursor where the last event left it; returns the
  // cursor the widgets ask for.
  MouseInteraction draw(DisplayList& list, const Defaults& defaults) {
    Renderer renderer(*text_, list);
    return ui_->draw(renderer, defaults, cursor_);
  }

  // Routes a batch in order, one event at a time (see the top of this file); the view is rebuilt
  // before an event only when the ones before it changed the state. Returns whether any did: the
  // view then no longer shows the state, and the caller rebuilds it before drawing.
  template <BatchHooks<M> H>
  bool deliver(std::vector<Event>& events, Clipboard& clipboard, H& hooks) {
    bool changed = false;
    std::vector<M> messages;
    for (Event& event : events) {
      Routed routed;
      if (hooks.admit(event)) {
        if (stale_) rebuild(hooks.size());
        routed = route(event, clipboard, messages);
      } else {
        track_cursor(cursor_, event);
      }
      if (hooks.settle(event, routed, messages)) stale_ = changed = true;
      messages.clear();
    }
    return changed;
  }

  // Whether the state changed since the view was built (or it never was).
  bool stale() const { return stale_; }
  Point cursor() const { return cursor_; }
  UserInterface<M>& built() { return *ui_; }
  const UserInterface<M>& built() const { return *ui_; }

 private:
  Routed route(const Event& event, Clipboard& clipboard, std::vector<M>& messages) {
    track_cursor(cursor_, event);
    Renderer renderer(*text_, scratch_);
    const Routed routed = ui_->route(event, cursor_, renderer, clipboard, messages);
    scratch_.clear();
    return routed;
  }

  typeset::Engine* text_;
  std::function<Element<M>()> view_;
  std::optional<UserInterface<M>> ui_;
  DisplayList scratch_;       // routing and layout draw nothing, but a renderer needs a list
  Point cursor_ = kNoCursor;  // in the view's coordinates
  bool stale_ = true;         // nothing built yet
};

}  // namespace ui
