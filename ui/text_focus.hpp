#pragma once
// Whether a text input of the view holds the keyboard focus. While one does, the keys are the
// field's alone: the pane grid's shortcuts and the window-wide key bindings leave them be (Ctrl+V
// pastes into the field instead of replacing a pane, a typed R reloads nothing). Only the keys a
// field can use: the function keys (F11 for full screen) stay the window's.
//
// The view's text inputs enrol while it is laid out. Before each event the view routes, `arrive`
// reads their states afresh, so a click that focuses a field (or leaves it) counts for the keys
// after it in the same batch; every widget and subscription then sees the same answer for that
// event, whatever order it meets the event in. The release of an Escape that made a field give
// the focus up is still the field's: the window's bindings see neither half of that key.
#include <vector>

#include "ui/event.hpp"

namespace ui {

class TextInputState;

class TextFocus {
 public:
  void enrol(const TextInputState& input);
  // Takes the answer for the event about to be routed.
  void arrive(const Event& event);
  bool held() const { return held_; }

 private:
  std::vector<const TextInputState*> inputs_;  // borrowed for the view's lifetime, as widgets are
  bool held_ = false;
};

}  // namespace ui
