#include "ui/widget/text_input.hpp"

#include <algorithm>
#include <cmath>

#include "ui/typeset/engine.hpp"
#include "ui/typeset/utf8.hpp"

namespace ui::detail {
namespace {

constexpr std::string_view kDot = "\xE2\x80\xA2";  // U+2022 BULLET
constexpr float kCursorWidth = 1;

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t clamp_position(std::string_view v, std::size_t pos) {
  pos = std::min(pos, v.size());
  while (pos > 0 && pos < v.size() && is_continuation(v[pos])) --pos;
  return pos;
}
std::size_t previous_char(std::string_view v, std::size_t pos) {
  if (pos == 0) return 0;
  --pos;
  while (pos > 0 && is_continuation(v[pos])) --pos;
  return pos;
}
std::size_t next_char(std::string_view v, std::size_t pos) {
  if (pos >= v.size()) return v.size();
  ++pos;
  while (pos < v.size() && is_continuation(v[pos])) ++pos;
  return pos;
}
bool is_space(char c) { return c == ' ' || c == '\t'; }
std::size_t previous_word(std::string_view v, std::size_t pos) {
  while (pos > 0 && is_space(v[pos - 1])) --pos;
  while (pos > 0 && !is_space(v[pos - 1])) --pos;
  return clamp_position(v, pos);
}
std::size_t next_word(std::string_view v, std::size_t pos) {
  while (pos < v.size() && is_space(v[pos])) ++pos;
  while (pos < v.size() && !is_space(v[pos])) ++pos;
  return pos;
}

// Only printable text enters a one-line field. A secret is built in one buffer: growing would
// free copies of its start unwiped.
std::string printable(std::string_view text, bool secret) {
  std::string out;
  if (secret) out.reserve(text.size() * 3);  // an invalid byte becomes a 3-byte U+FFFD
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = typeset::decode_utf8(text, pos);
    if (c < 0x20 || c == 0x7F) continue;
    typeset::append_utf8(out, c);
  }
  return out;
}

}  // namespace

void wipe(std::string& text) noexcept { typeset::wipe(text); }

TextInputCore::~TextInputCore() {
  if (holds_secret()) typeset::wipe(value);
}

namespace {

float text_size(const TextInputCore& c) {
  float s = c.size.value_or(kDefaultTextSize);
  return std::isfinite(s) && s > 0 ? s : kDefaultTextSize;
}

// What is shown: the value, or one dot per character in secure mode.
std::string displayed(const TextInputCore& c, std::string_view part) {
  if (!c.secure) return std::string(part);
  std::string dots;
  for (std::size_t pos = 0; pos < part.size();) {
    typeset::decode_utf8(part, pos);
    dots += kDot;
  }
  return dots;
}

float x_of(const TextInputCore& c, Renderer& r, std::size_t byte) {
  std::string prefix = displayed(c, std::string_view(c.value).substr(0, byte));
  float x =
      r.measure(prefix, text_size(c), c.font, {kUnbounded, kUnbounded}, false, c.holds_secret())
          .width;
  if (c.holds_secret()) typeset::wipe(prefix);
  return x;
}

// How far the text is scrolled left so that the cursor stays visible.
float scroll_offset(const TextInputCore& c, Renderer& r, std::size_t position, float width) {
  float x = x_of(c, r, position);
  return std::max(0.0f, x + kCursorWidth - width);
}

std::size_t position_at(const TextInputCore& c, Renderer& r, float x) {
  std::string_view v = c.value;
  std::size_t best = 0;
  float best_distance = std::abs(x);
  for (std::size_t pos = next_char(v, 0); pos > 0 && pos <= v.size(); pos = next_char(v, pos)) {
    float d = std::abs(x_of(c, r, pos) - x);
    if (d < best_distance) {
      best = pos;
      best_distance = d;
    }
    if (pos == v.size()) break;
  }
  return best;
}

}  // namespace

}  // namespace ui::detail

namespace ui::detail {

// One event's handling: the value as the view built it, the cursor and the selection clamped to
// it, and the outcome the event fills in. The steps return whether they took the event.
struct TextInputCore::Handler {
  TextInputCore& core;
  TextInputState& s;
  Outcome& out;
  std::string_view v;
  std::size_t position;
  std::optional<std::pair<std::size_t, std::size_t>> selection;

  Handler(TextInputCore& c, Outcome& o)
      : core(c), s(*c.state), out(o), v(c.value), position(clamp_position(v, s.position_)) {
    if (s.anchor_) {
      std::size_t anchor = clamp_position(v, *s.anchor_);
      if (anchor != position)
        selection = std::pair{std::min(anchor, position), std::max(anchor, position)};
    }
  }

  Status on_mouse(const mouse::Event& event, Layout layout, Point cursor, Renderer& renderer) {
    if (const auto* press = std::get_if<mouse::ButtonPressed>(&event)) {
      if (press->button != MouseButton::Left) return Status::Ignored;
      return on_click(layout, cursor, renderer);
    }
    if (std::holds_alternative<mouse::ButtonReleased>(event)) {
      s.dragging_ = false;
      return Status::Ignored;
    }
    if (std::holds_alternative<mouse::CursorMoved>(event) && s.dragging_ && s.focused_)
      return on_drag(layout, cursor, renderer);
    return Status::Ignored;
  }

  // A click inside focuses the field and puts the cursor under the pointer (shift extends the
  // selection to it); a click elsewhere gives the focus up.
  Status on_click(Layout layout, Point cursor, Renderer& renderer) {
    if (!layout.bounds().contains(cursor)) {
      if (s.focused_) s.unfocus();
      return Status::Ignored;
    }
    Rectangle text_bounds = layout.child(0).bounds();
    float scroll = s.focused_ ? offset(renderer, text_bounds) : 0;
    std::size_t at = position_at(core, renderer, cursor.x - text_bounds.x + scroll);
    // A field clicked where it shows only in part (at the edge of a scrolled list) comes whole
    // into view.
    if (!s.focused_) s.reveal_ = true;
    s.focused_ = true;
    if (s.modifiers_.shift) {
      move(at, true);
    } else {
      s.position_ = at;
      s.anchor_ = at;
    }
    s.dragging_ = true;
    return Status::Captured;
  }

  // Dragging with the button held selects from where it went down.
  Status on_drag(Layout layout, Point cursor, Renderer& renderer) {
    Rectangle text_bounds = layout.child(0).bounds();
    std::size_t at =
        position_at(core, renderer, cursor.x - text_bounds.x + offset(renderer, text_bounds));
    if (!s.anchor_) s.anchor_ = position;
    s.position_ = at;
    return Status::Captured;
  }

  Status on_keyboard(const keyboard::Event& event, Clipboard& clipboard) {
    if (const auto* changed = std::get_if<keyboard::ModifiersChanged>(&event)) {
      s.modifiers_ = changed->modifiers;
      return Status::Ignored;
    }
    // The release of the Escape that gave the focus up still belongs to the field.
    if (const auto* release = std::get_if<keyboard::KeyReleased>(&event);
        release && release->key == KeyCode::Escape && s.escape_pressed_) {
      s.escape_pressed_ = false;
      return Status::Captured;
    }
    if (!s.focused_) return Status::Ignored;
    if (const auto* c = std::get_if<keyboard::CharacterReceived>(&event))
      return on_character(c->character);
    if (const auto* press = std::get_if<keyboard::KeyPressed>(&event))
      return on_key(*press, clipboard);
    return Status::Ignored;
  }

  // Typed text; control characters and shortcut chords do not type.
  Status on_character(char32_t character) {
    if (character < 0x20 || character == 0x7F || s.modifiers_.control || s.modifiers_.logo)
      return Status::Ignored;
    std::string bytes;
    typeset::append_utf8(bytes, character);
    insert(bytes);
    if (core.holds_secret()) typeset::wipe(bytes);
    return Status::Captured;
  }

  // Submitting, leaving, erasing and moving the cursor; control with A, C, X or V are the
  // shortcuts.
  Status on_key(const keyboard::KeyPressed& press, Clipboard& clipboard) {
    bool shift = press.modifiers.shift;
    bool jump = press.modifiers.control || press.modifiers.alt;
    switch (press.key) {
      case KeyCode::Enter:
      case KeyCode::NumpadEnter:
        out.submitted = true;
        break;
      case KeyCode::Escape:
        s.unfocus();
        s.escape_pressed_ = true;
        break;
      case KeyCode::Backspace:
        if (selection)
          replace(selection->first, selection->second, "");
        else if (position > 0)
          replace(jump ? previous_word(v, position) : previous_char(v, position), position, "");
        break;
      case KeyCode::Delete:
        if (selection)
          replace(selection->first, selection->second, "");
        else if (position < v.size())
          replace(position, jump ? next_word(v, position) : next_char(v, position), "");
        break;
      case KeyCode::Left:
        if (selection && !shift)
          move(selection->first, false);
        else
          move(jump ? previous_word(v, position) : previous_char(v, position), shift);
        break;
      case KeyCode::Right:
        if (selection && !shift)
          move(selection->second, false);
        else
          move(jump ? next_word(v, position) : next_char(v, position), shift);
        break;
      case KeyCode::Home:
        move(0, shift);
        break;
      case KeyCode::End:
        move(v.size(), shift);
        break;
      case KeyCode::A:
      case KeyCode::C:
      case KeyCode::X:
      case KeyCode::V:
        if (!press.modifiers.control) return Status::Ignored;
        on_shortcut(press.key, clipboard);
        break;
      default:
        return Status::Ignored;
    }
    return Status::Captured;
  }

  // Select all, copy, cut and paste.
  void on_shortcut(KeyCode key, Clipboard& clipboard) {
    switch (key) {
      case KeyCode::A:
        s.anchor_ = 0;
        s.position_ = v.size();
        break;
      case KeyCode::C:
      case KeyCode::X:
        // A secret never leaves the field, not even through the clipboard.
        if (core.holds_secret() || !selection) break;
        clipboard.write(v.substr(selection->first, selection->second - selection->first));
        if (key == KeyCode::X) replace(selection->first, selection->second, "");
        break;
      case KeyCode::V: {
        auto pasted = clipboard.read();
        if (!pasted) break;
        std::string clean = printable(*pasted, core.holds_secret());
        if (core.holds_secret()) typeset::wipe(*pasted);
        insert(clean);
        if (core.holds_secret()) typeset::wipe(clean);
        break;
      }
      default:
        break;
    }
  }

  float offset(Renderer& renderer, Rectangle text_bounds) const {
    return scroll_offset(core, renderer, position, text_bounds.width);
  }

  // Puts the cursor at `to`; `extend` keeps the selection's other end, or starts one here.
  void move(std::size_t to, bool extend) {
    if (extend) {
      if (!s.anchor_) s.anchor_ = position;
    } else {
      s.anchor_.reset();
    }
    s.position_ = to;
  }

  // Replaces the selection (or inserts at the cursor) and publishes the new text.
  void replace(std::size_t from, std::size_t to, std::string_view with) {
    std::string next;
    next.reserve(v.size() - (to - from) + with.size());
    next.append(v.substr(0, from));
    next.append(with);
    next.append(v.substr(to));
    s.position_ = from + with.size();
    s.anchor_.reset();
    // The events after this one in the same batch edit the new text, not the one the view was
    // built with (fast typing delivers several characters between two views).
    if (core.holds_secret()) typeset::wipe(core.value);
    core.value = next;
    out.changed = std::move(next);
    if (core.holds_secret()) typeset::wipe(next);
  }

  void insert(std::string_view text) {
    if (selection)
      replace(selection->first, selection->second, text);
    else
      replace(position, position, text);
  }
};

TextInputCore::Outcome TextInputCore::on_event(const Event& event, Layout layout, Point cursor,
                                               Renderer& renderer, Clipboard& clipboard) {
  // The steps fill in the one outcome, returned by name: no moved-from copy of a new secret text
  // is left behind.
  Outcome out;
  Handler handler(*this, out);
  if (const auto* m = std::get_if<mouse::Event>(&event))
    out.status = handler.on_mouse(*m, layout, cursor, renderer);
  else if (const auto* k = std::get_if<keyboard::Event>(&event))
    out.status = handler.on_keyboard(*k, clipboard);
  return out;
}

Node TextInputCore::layout(Renderer& renderer, const Limits& limits) const {
  if (TextFocus* focus = renderer.text_focus()) focus->enrol(*state);
  Limits l = limits.pad(padding).width(width).max_width(max_width).height(Length(text_size(*this)));
  Node text(l.resolve({0, 0}));
  text.move_to({padding.left, padding.top});
  Size size = text.size().pad(padding.horizontal(), padding.vertical());
  std::vector<Node> children;
  children.push_back(std::move(text));
  Node node(size, std::move(children));
  if (state->reveal_) node.reveal = &state->reveal_;
  return node;
}

MouseInteraction TextInputCore::draw(Renderer& renderer, Layout layout, Point cursor) const {
  const TextInputState& s = *state;
  Rectangle bounds = layout.bounds();
  Rectangle text_bounds = layout.child(0).bounds();
  bool hovered = bounds.contains(cursor);
  const TextInputStyle& style = s.focused_ ? looks.focused : hovered ? looks.hovered : looks.active;
  renderer.fill_quad({bounds, style.background, style.border_radius, style.border_width,
                      style.border_width > 0 ? style.border_color : Color::TRANSPARENT});

  std::string_view v = value;
  std::size_t position = clamp_position(v, s.position_);
  float offset = s.focused_ ? scroll_offset(*this, renderer, position, text_bounds.width) : 0;
  float size = text_size(*this);
  renderer.with_clip(text_bounds, [&] {
    if (s.focused_) {
      std::size_t anchor = s.anchor_ ? clamp_position(v, *s.anchor_) : position;
      if (anchor != position) {
        float a = x_of(*this, renderer, std::min(anchor, position));
        float b = x_of(*this, renderer, std::max(anchor, position));
        renderer.fill_quad({{text_bounds.x + a - offset, text_bounds.y, b - a, text_bounds.height},
                            looks.selection});
      } else {
        float x = x_of(*this, renderer, position);
        renderer.fill_quad(
            {{text_bounds.x + x - offset, text_bounds.y, kCursorWidth, text_bounds.height},
             looks.value});
      }
    }
    bool empty = v.empty();
    std::string shown = empty ? placeholder : displayed(*this, v);
    renderer.fill_text({shown,
                        {text_bounds.x - offset, text_bounds.y,
                         std::max(text_bounds.width + offset, 0.0f), text_bounds.height},
                        empty ? looks.placeholder : looks.value,
                        size,
                        font,
                        HorizontalAlignment::Left,
                        VerticalAlignment::Center,
                        false,
                        holds_secret() && !empty});
    if (holds_secret() && !empty) typeset::wipe(shown);
  });
  return hovered ? MouseInteraction::Text : MouseInteraction::Idle;
}

void TextInputCore::hash_layout(Hasher& h) const {
  h.write_kind("text_input", padding, width, max_width);
  h.write(text_size(*this));
}

void TextInputCore::describe(Description& out, Layout layout) const {
  out.start("text_input", layout.bounds());
  out.text = displayed(*this, value);
  out.secret = holds_secret();
}

}  // namespace ui::detail
