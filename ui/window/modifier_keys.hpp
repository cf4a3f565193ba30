#pragma once
// The modifier keys held down, left and right apart, as the window sees their presses and
// releases. Reports the combined modifiers whenever they change. A window that loses the focus
// sees no further releases, so losing the focus releases every key: a modifier held while the
// user switched away must not stay held (Ctrl+wheel would keep acting as a Ctrl gesture).
#include <optional>

#include "ui/event.hpp"

namespace ui {

class ModifierKeys {
 public:
  // A press or release of any key; the new modifiers when they changed.
  std::optional<Modifiers> key(KeyCode key, bool down) {
    bool* held = slot(key);
    if (held == nullptr) return std::nullopt;
    *held = down;
    return changed();
  }
  // The focus went elsewhere: every key counts as released.
  std::optional<Modifiers> focus_lost() {
    held_ = {};
    return changed();
  }

 private:
  struct Held {
    bool shift[2]{}, control[2]{}, alt[2]{}, logo[2]{};
  };
  bool* slot(KeyCode key) {
    switch (key) {
      case KeyCode::LShift:
        return &held_.shift[0];
      case KeyCode::RShift:
        return &held_.shift[1];
      case KeyCode::LControl:
        return &held_.control[0];
      case KeyCode::RControl:
        return &held_.control[1];
      case KeyCode::LAlt:
        return &held_.alt[0];
      case KeyCode::RAlt:
        return &held_.alt[1];
      case KeyCode::LLogo:
        return &held_.logo[0];
      case KeyCode::RLogo:
        return &held_.logo[1];
      default:
        return nullptr;
    }
  }
  std::optional<Modifiers> changed() {
    const Modifiers now{held_.shift[0] || held_.shift[1], held_.control[0] || held_.control[1],
                        held_.alt[0] || held_.alt[1], held_.logo[0] || held_.logo[1]};
    if (now == current_) return std::nullopt;
    current_ = now;
    return now;
  }

  Held held_;
  Modifiers current_;
};

}  // namespace ui
