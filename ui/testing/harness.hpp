#pragma once
// Runs a view without a window or GL: builds it, lays it out at a size, draws it into a display
// list, and feeds it input, collecting the messages. The view is rebuilt after every batch of
// events, as the runner does after every update.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/display_list.hpp"
#include "ui/typeset/engine.hpp"
#include "ui/user_interface.hpp"

namespace ui::test {

class MemoryClipboard final : public Clipboard {
 public:
  std::optional<std::string> read() override { return content; }
  void write(std::string_view text) override { content = std::string(text); }
  std::optional<std::string> content;
};

struct FoundText {
  std::string text;
  Rectangle bounds;
  Color color;
  float size = 0;
  FontId font = 0;
  HorizontalAlignment horizontal = HorizontalAlignment::Left;
  VerticalAlignment vertical = VerticalAlignment::Top;
  bool wrap = true;
};

struct FoundButton {
  std::string text;  // the texts inside the button, joined by spaces
  bool enabled = false;
  Rectangle bounds;
};

// Texts of a display list layer, in drawing order.
std::vector<FoundText> texts(const DisplayList& list, Layer layer = Layer::Base);
// Every button of a described tree, in tree order.
std::vector<FoundButton> buttons(const Description& tree);
// Whether each text input of a described tree holds a secret, in tree order.
std::vector<bool> holds_secret(const Description& tree);
// Joins the texts of a subtree.
std::string text_of(const Description& tree);
// Where a drawn text's lines lie, placed in its bounds as the renderer places them: past its
// bounds where it was given less room than it needs.
Rectangle drawn_extent(typeset::Engine& engine, const FoundText& text);
// The width of a drawn text's widest word on a line of its own.
float widest_word(typeset::Engine& engine, const FoundText& text);
// Whether `inner` lies inside `outer`, give or take a rounding error.
bool lies_within(const Rectangle& inner, const Rectangle& outer);

template <class M>
class Harness {
 public:
  Harness(typeset::Engine& engine, Size size, std::function<Element<M>()> view)
      : engine_(&engine), size_(size), view_(std::move(view)) {
    rebuild();
  }

  // Builds, lays out and draws the view again (after the test changed the state).
  void rebuild() {
    list_.clear();
    Renderer renderer(*engine_, list_);
    ui_.emplace(view_(), size_, renderer);
    interaction_ = ui_->draw(renderer, defaults_, cursor_);
  }
  void resize(Size size) {
    size_ = size;
    rebuild();
  }
  void set_defaults(Defaults defaults) {
    defaults_ = defaults;
    rebuild();
  }

  std::vector<M> send(const std::vector<Event>& events) {
    std::vector<M> messages;
    Renderer renderer(*engine_, list_);
    last_routed_ = ui_->update(events, cursor_, renderer, clipboard, messages);
    last_statuses_.clear();
    for (const Routed& r : last_routed_) last_statuses_.push_back(r.status);
    for (const auto& e : events) track_cursor(cursor_, e);
    rebuild();
    return messages;
  }
  std::vector<M> send(Event event) { return send(std::vector<Event>{event}); }

  std::vector<M> move_cursor(Point p) { return send(mouse::Event{mouse::CursorMoved{p}}); }
  std::vector<M> press(Point p, MouseButton b = MouseButton::Left) {
    return send({mouse::Event{mouse::CursorMoved{p}}, mouse::Event{mouse::ButtonPressed{b}}});
  }
  std::vector<M> release(Point p, MouseButton b = MouseButton::Left) {
    return send({mouse::Event{mouse::CursorMoved{p}}, mouse::Event{mouse::ButtonReleased{b}}});
  }
  // Presses and releases the left button at a point; each half is its own batch.
  std::vector<M> click(Point p) {
    auto messages = press(p);
    for (auto& m : release(p)) messages.push_back(std::move(m));
    return messages;
  }
  std::vector<M> click_button(std::string_view label) {
    auto b = find_button(label);
    if (!b) return {};
    return click(b->bounds.center());
  }
  std::vector<M> key(KeyCode code, Modifiers modifiers = {}) {
    return send({keyboard::Event{keyboard::KeyPressed{code, modifiers}},
                 keyboard::Event{keyboard::KeyReleased{code, modifiers}}});
  }
  // Types each code point of a UTF-8 text as a character event.
  std::vector<M> type(std::u32string_view characters) {
    std::vector<Event> events;
    for (char32_t c : characters) events.push_back(keyboard::Event{keyboard::CharacterReceived{c}});
    return send(events);
  }

  const DisplayList& display_list() const { return list_; }
  Description tree() const { return ui_->describe(); }
  const Node& layout() const { return ui_->layout(); }
  MouseInteraction interaction() const { return interaction_; }
  const std::vector<Status>& last_statuses() const { return last_statuses_; }
  // What became of each event of the last batch, as the runner hands it to the subscriptions.
  const std::vector<Routed>& last_routed() const { return last_routed_; }

  std::optional<FoundText> find_text(std::string_view content) const {
    for (auto layer : {Layer::Base, Layer::Overlay})
      for (auto& t : texts(list_, layer))
        if (t.text == content) return t;
    return std::nullopt;
  }
  std::vector<FoundButton> all_buttons() const { return buttons(tree()); }
  std::optional<FoundButton> find_button(std::string_view label) const {
    for (auto& b : all_buttons())
      if (b.text == label) return b;
    return std::nullopt;
  }

  MemoryClipboard clipboard;

 private:
  typeset::Engine* engine_;
  Size size_;
  std::function<Element<M>()> view_;
  DisplayList list_;
  std::optional<UserInterface<M>> ui_;
  Defaults defaults_;
  Point cursor_ = kNoCursor;
  MouseInteraction interaction_ = MouseInteraction::Idle;
  std::vector<Status> last_statuses_;
  std::vector<Routed> last_routed_;
};

}  // namespace ui::test
