#include "ui/text_focus.hpp"

#include <algorithm>

#include "ui/widget/text_input.hpp"

namespace ui {

void TextFocus::enrol(const TextInputState& input) {
  // A layout may measure a field more than once.
  if (std::ranges::find(inputs_, &input) == inputs_.end()) inputs_.push_back(&input);
}

void TextFocus::arrive(const Event& event) {
  const auto* keys = std::get_if<keyboard::Event>(&event);
  const auto* release = keys ? std::get_if<keyboard::KeyReleased>(keys) : nullptr;
  const bool escape_release = release && release->key == KeyCode::Escape;
  held_ = std::ranges::any_of(inputs_, [&](const TextInputState* s) {
    return s->is_focused() || (escape_release && s->awaits_escape_release());
  });
}

}  // namespace ui
