#pragma once
// The application's own keys, on every screen, acting on release and ignoring modifiers: R
// reloads the theme, F11 toggles full screen, Escape leaves it.
#include <optional>

#include "src/app/message.hpp"
#include "ui/event.hpp"

namespace app {

inline std::optional<Message> app_key_binding(const ui::keyboard::Event& event) {
  const auto* released = std::get_if<ui::keyboard::KeyReleased>(&event);
  if (!released) return std::nullopt;
  switch (released->key) {
    case ui::KeyCode::R:
      return Message{Message::ReloadTheme{}};
    case ui::KeyCode::F11:
      return Message{Message::ToggleFullscreen{}};
    case ui::KeyCode::Escape:
      return Message{Message::ExitFullscreen{}};
    default:
      return std::nullopt;
  }
}

}  // namespace app
