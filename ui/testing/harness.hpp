#pragma once
// Runs a view without a window or GL: builds it, lays it out at a size, draws it into a display
// list, and feeds it input, collecting the messages. A batch goes through the runner's own loop
// (`ui/live_view.hpp`); the view is rebuilt after every batch, as the runner draws after one.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/display_list.hpp"
#include "ui/live_view.hpp"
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
      : view_(engine, std::move(view)), size_(size) {
    rebuild();
  }

  // Builds, lays out and draws the view again (after the test changed the state).
  void rebuild() {
    view_.rebuild(size_);
    list_.clear();
    interaction_ = view_.draw(list_, defaults_);
  }
  void resize(Size size) {
    size_ = size;
    rebuild();
  }
  void set_defaults(Defaults defaults) {
    defaults_ = defaults;
    rebuild();
  }

  // Routes a batch to the view as it stands, collecting the messages in order: nothing is applied
  // in between, so every event meets the same view. Rebuilds the view after the batch.
  std::vector<M> send(std::vector<Event> events) {
    std::vector<M> out;
    deliver_with(std::move(events), [&](const Event&, Routed, std::vector<M>& messages) {
      for (auto& m : messages) out.push_back(std::move(m));
      return false;
    });
    return out;
  }
  std::vector<M> send(Event event) { return send(std::vector<Event>{event}); }

  // Delivers a batch as the program does (`LiveView::deliver`): one event at a time, each
  // event's messages handed to `update` in order before the next event is routed, against a view
  // rebuilt from the state `update` changed. Rebuilds the view after the batch.
  template <class Update>
  void deliver(std::vector<Event> events, Update update) {
    deliver_with(std::move(events), [&](const Event&, Routed, std::vector<M>& messages) {
      for (auto& m : messages) update(std::move(m));
      return !messages.empty();
    });
  }
  // The same with the runner's whole step after each event: `settle(event, routed, messages)`
  // may hand the event to subscriptions and apply what they send too; it returns whether the
  // state changed.
  template <class Settle>
  void deliver_with(std::vector<Event> events, Settle settle) {
    last_routed_.clear();
    last_statuses_.clear();
    Hooks<Settle> hooks{*this, settle};
    view_.deliver(events, clipboard, hooks);
    rebuild();
  }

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
  Description tree() const { return view_.built().describe(); }
  const Node& layout() const { return view_.built().layout(); }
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
  // The live view's steps around each event: every event reaches the widgets, a rebuild within
  // the batch lays out at the harness's size, and what became of each event is kept.
  template <class Settle>
  struct Hooks {
    Harness& harness;
    Settle& settle_with;
    bool admit(Event&) { return true; }
    Size size() const { return harness.size_; }
    bool settle(const Event& event, Routed routed, std::vector<M>& messages) {
      harness.last_routed_.push_back(routed);
      harness.last_statuses_.push_back(routed.status);
      return settle_with(event, routed, messages);
    }
  };
  LiveView<M> view_;
  Size size_;
  DisplayList list_;
  Defaults defaults_;
  MouseInteraction interaction_ = MouseInteraction::Idle;
  std::vector<Status> last_statuses_;
  std::vector<Routed> last_routed_;
};

}  // namespace ui::test
