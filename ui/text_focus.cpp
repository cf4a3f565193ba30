#include "ui/text_focus.hpp"

#include <algorithm>

#include "ui/widget/text_input.hpp"

namespace ui {

void TextFocus::enrol(const TextInputState& input) {
  // A layout may measure a field more than once.
  if (std::ranges::find(inputs_, &input) == inputs_.end()) inputs_.push_back(&input);
}

namespace {

// The function keys: no field types, edits or moves with them.
bool function_key(KeyCode key) {
  return static_cast<int>(key) >= static_cast<int>(KeyCode::F1) &&
         static_cast<int>(key) <= static_cast<int>(KeyCode::F12);
}

}  // namespace

void TextFocus::arrive(const Event& event) {
  const auto* keys = std::get_if<keyboard::Event>(&event);
  const auto* press = keys ? std::get_if<keyboard::KeyPressed>(keys) : nullptr;
  const auto* release = keys ? std::get_if<keyboard::KeyReleased>(keys) : nullptr;
  if ((press && function_key(press->key)) || (release && function_key(release->key))) {
    held_ = false;
    return;
  }
  const bool escape_release = release && release->key == KeyCode::Escape;
  held_ = std::ranges::any_of(inputs_, [&](const TextInputState* s) {
    return s->is_focused() || (escape_release && s->awaits_escape_release());
  });
}

}  // namespace ui
