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
//
// One run of events is routed as a whole before its messages are applied: the typing into the
// text input that holds the keyboard focus (characters, key releases other than Escape's,
// modifier changes, and presses of keys without Ctrl, Alt or the logo key other than Tab, Enter,
// Escape and the keys that edit or move). A character meets only that field, which applies it to
// its own copy of the text and publishes the whole new text each time, so the updates in between
// would not send the run's later keys anywhere else; rebuilding a large screen after every
// character would cost more than a frame for a few dozen of them. Tab, Enter and the other keys
// end a run, and meet a view built from the state the run left.
//
// After a batch the view is built again only where it may no longer show the state: messages
// were applied since it was built, or an event other than a pointer motion reached its widgets
// (a press may move the focus of a pane, which the view is built from). A pointer motion changes
// only what the widgets read as they draw (the cursor, a hovered row, a dragged scroller), so a
// batch whose last message came before its last pointer motions lays the view out once.
//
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

namespace detail {

// Whether an event is typing, as a run routed as a whole takes it (see the top of this file).
constexpr bool typing(const Event& event) {
  const auto* keys = std::get_if<keyboard::Event>(&event);
  if (keys == nullptr) return false;
  // The release of an Escape may still belong to a field that gave the focus up on its press.
  if (const auto* release = std::get_if<keyboard::KeyReleased>(keys))
    return release->key != KeyCode::Escape;
  const auto* press = std::get_if<keyboard::KeyPressed>(keys);
  if (press == nullptr) return true;  // a character or a change of the modifiers
  if (press->modifiers.control || press->modifiers.alt || press->modifiers.logo) return false;
  switch (press->key) {
    case KeyCode::Unknown:
    case KeyCode::Escape:
    case KeyCode::F1:
    case KeyCode::F2:
    case KeyCode::F3:
    case KeyCode::F4:
    case KeyCode::F5:
    case KeyCode::F6:
    case KeyCode::F7:
    case KeyCode::F8:
    case KeyCode::F9:
    case KeyCode::F10:
    case KeyCode::F11:
    case KeyCode::F12:
    case KeyCode::Enter:
    case KeyCode::NumpadEnter:
    case KeyCode::Tab:
    case KeyCode::Backspace:
    case KeyCode::Delete:
    case KeyCode::Insert:
    case KeyCode::Home:
    case KeyCode::End:
    case KeyCode::PageUp:
    case KeyCode::PageDown:
    case KeyCode::Left:
    case KeyCode::Right:
    case KeyCode::Up:
    case KeyCode::Down:
      return false;
    default:
      return true;
  }
}

// Whether an event only moves the pointer over the window, into it or out of it.
constexpr bool pointer_motion(const Event& event) {
  const auto* m = std::get_if<mouse::Event>(&event);
  return m != nullptr && (std::holds_alternative<mouse::CursorMoved>(*m) ||
                          std::holds_alternative<mouse::CursorEntered>(*m) ||
                          std::holds_alternative<mouse::CursorLeft>(*m));
}

}  // namespace detail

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
  // The messages' vector stays the live view's: its storage serves the next batch.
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
    stale_ = touched_ = false;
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
    for (std::size_t first = 0; first < events.size();) {
      const std::size_t end = route_step(events, first, clipboard, hooks);
      for (std::size_t i = first; i < end; ++i) {
        Step& step = steps_[i - first];
        if (hooks.settle(events[i], step.routed, step.messages)) stale_ = changed = true;
        step.messages.clear();
      }
      first = end;
    }
    return changed;
  }

  // Has the view built again before the next event is routed (its size changed, say).
  void invalidate() { stale_ = true; }
  // Whether the view is to be built again before it is drawn: the state changed since it was
  // built (or it never was), or events other than pointer motions reached it (see the top of
  // this file).
  bool stale() const { return stale_ || touched_; }
  UserInterface<M>& built() { return *ui_; }
  const UserInterface<M>& built() const { return *ui_; }

 private:
  // What became of one routed event, until it is settled.
  struct Step {
    Routed routed;
    std::vector<M> messages;
  };

  // Routes the event at `first`, or the run of typing that starts there, against the view as the
  // state now is; the results wait in `steps_`. Returns where the step ends.
  template <class H>
  std::size_t route_step(std::vector<Event>& events, std::size_t first, Clipboard& clipboard,
                         H& hooks) {
    if (steps_.empty()) steps_.emplace_back();
    if (!hooks.admit(events[first])) {
      track_cursor(cursor_, events[first]);
      steps_[0].routed = {};
      return first + 1;
    }
    if (stale_) rebuild(hooks.size());
    std::size_t end = first + 1;
    if (detail::typing(events[first]) && ui_->text_input_focused(events[first]))
      while (end < events.size() && detail::typing(events[end])) ++end;
    if (steps_.size() < end - first) steps_.resize(end - first);
    for (std::size_t i = first; i < end; ++i) {
      // The owner sees every key of a run too; a run holds keys alone, so one that let the first
      // through to the widgets lets the rest through.
      if (i > first) hooks.admit(events[i]);
      steps_[i - first].routed = route(events[i], clipboard, steps_[i - first].messages);
    }
    return end;
  }

  Routed route(const Event& event, Clipboard& clipboard, std::vector<M>& messages) {
    track_cursor(cursor_, event);
    if (!detail::pointer_motion(event)) touched_ = true;
    Renderer renderer(*text_, scratch_);
    const Routed routed = ui_->route(event, cursor_, renderer, clipboard, messages);
    scratch_.clear();
    return routed;
  }

  typeset::Engine* text_;
  std::function<Element<M>()> view_;
  std::optional<UserInterface<M>> ui_;
  std::vector<Step> steps_;   // reused from batch to batch, with their messages' storage
  DisplayList scratch_;       // routing and layout draw nothing, but a renderer needs a list
  Point cursor_ = kNoCursor;  // in the view's coordinates
  bool stale_ = true;         // the state changed since the build (nothing built yet)
  bool touched_ = false;      // an event other than a pointer motion reached the built view
};

}  // namespace ui
