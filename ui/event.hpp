#pragma once
// Input and window events as widgets and subscriptions receive them.
#include <cstdint>
#include <variant>

#include "ui/geometry.hpp"

namespace ui {

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool logo = false;
  friend constexpr bool operator==(Modifiers, Modifiers) = default;
  constexpr bool any() const { return shift || control || alt || logo; }
};

// Key codes by their meaning on the active layout. Main-row digits and keypad keys are distinct,
// as are the main Enter and the keypad Enter.
// clang-format off
enum class KeyCode : std::uint16_t {
  Unknown,
  Key0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Escape, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Enter, NumpadEnter, Tab, Space, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  Left, Right, Up, Down,
  Equals, Minus, Comma, Period, Slash, Semicolon, Apostrophe, Backslash, LeftBracket,
  RightBracket, Grave,
  NumpadAdd, NumpadSubtract, NumpadMultiply, NumpadDivide, NumpadDecimal,
  Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
  LShift, RShift, LControl, RControl, LAlt, RAlt, LLogo, RLogo,
};
// clang-format on

namespace keyboard {
struct KeyPressed {
  KeyCode key;
  Modifiers modifiers;
};
struct KeyReleased {
  KeyCode key;
  Modifiers modifiers;
};
struct CharacterReceived {
  char32_t character;
};
struct ModifiersChanged {
  Modifiers modifiers;
};
using Event = std::variant<KeyPressed, KeyReleased, CharacterReceived, ModifiersChanged>;
}  // namespace keyboard

enum class MouseButton : std::uint8_t { Left, Right, Middle, Other };

namespace mouse {
struct CursorEntered {};
struct CursorLeft {};
struct CursorMoved {
  Point position;
};
struct ButtonPressed {
  MouseButton button;
  std::uint8_t other = 0;  // the button number for Other
};
struct ButtonReleased {
  MouseButton button;
  std::uint8_t other = 0;
};
// A wheel turn in lines (wheel notches) or in pixels (touchpads).
struct ScrollDelta {
  enum class Unit : std::uint8_t { Lines, Pixels };
  Unit unit = Unit::Lines;
  float x = 0;
  float y = 0;
};
struct WheelScrolled {
  ScrollDelta delta;
};
using Event = std::variant<CursorEntered, CursorLeft, CursorMoved, ButtonPressed, ButtonReleased,
                           WheelScrolled>;
}  // namespace mouse

namespace window {
// The logical size: framebuffer pixels divided by the OS content scale, without the
// application's own scale factor.
struct Resized {
  std::uint32_t width;
  std::uint32_t height;
};
struct CloseRequested {};
using Event = std::variant<Resized, CloseRequested>;
}  // namespace window

using Event = std::variant<keyboard::Event, mouse::Event, window::Event>;

// Where the cursor is while it is outside the window, or hidden from a widget (under an
// overlay): outside every widget, which all lie at non-negative coordinates.
inline constexpr Point kNoCursor{-1, -1};

// Follows the cursor through one event: a move puts it at the new position, leaving the window
// takes it away.
constexpr void track_cursor(Point& cursor, const Event& event) {
  const auto* m = std::get_if<mouse::Event>(&event);
  if (m == nullptr) return;
  if (const auto* moved = std::get_if<mouse::CursorMoved>(m))
    cursor = moved->position;
  else if (std::holds_alternative<mouse::CursorLeft>(*m))
    cursor = kNoCursor;
}

// Whether a widget used an event; subscriptions see it next to every event.
enum class Status : std::uint8_t { Ignored, Captured };

inline Status merge(Status a, Status b) {
  return a == Status::Captured || b == Status::Captured ? Status::Captured : Status::Ignored;
}

// What became of one event in the view, as the subscriptions learn it.
struct Routed {
  Status status = Status::Ignored;  // whether a widget used it
  bool text_input_focused = false;  // a text input held the keyboard focus when it arrived
};

// The cursor a widget asks for. Totally ordered, idle lowest: a parent shows the greatest of its
// children's requests.
enum class MouseInteraction : std::uint8_t {
  Idle,
  Pointer,
  Grab,
  Text,
  Crosshair,
  Working,
  Grabbing,
  ResizingHorizontally,
  ResizingVertically,
};

}  // namespace ui
