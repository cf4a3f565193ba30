// A batch of window events as a program that fell a frame behind receives it: each event meets
// the screen the ones before it left, and a rebuild costs only where an event changed the state.
#include "ui/live_view.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/fonts.hpp"
#include "ui/pane_grid/pane_grid.hpp"
#include "ui/testing/effects.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"
#include "ui/widget/text_input.hpp"

namespace ui {
namespace {

using keyboard::CharacterReceived;
using keyboard::KeyPressed;
using keyboard::KeyReleased;

constexpr Modifiers kCtrl{.control = true};
constexpr Modifiers kCtrlShift{.shift = true, .control = true};

std::vector<Event> click(Point at) {
  return {mouse::Event{mouse::CursorMoved{at}}, mouse::Event{mouse::ButtonPressed{}},
          mouse::Event{mouse::ButtonReleased{}}};
}
std::vector<Event> chord(KeyCode key, Modifiers modifiers = {}) {
  return {keyboard::Event{KeyPressed{key, modifiers}},
          keyboard::Event{KeyReleased{key, modifiers}}};
}
std::vector<Event> typed(std::u32string_view text) {
  std::vector<Event> out;
  for (char32_t c : text) out.push_back(keyboard::Event{CharacterReceived{c}});
  return out;
}
std::vector<Event> batch(std::initializer_list<std::vector<Event>> parts) {
  std::vector<Event> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Two panes side by side on 400 x 200, each holding a word. Copy and paste name no pane: they act
// on whichever pane is focused when the update runs.
struct Words {
  enum class Key { Copy, Paste };
  using Msg = std::variant<Key>;

  pane_grid::State<std::string> grid{pane_grid::Configuration<std::string>::split(
      pane_grid::Axis::Vertical, 0.5F, pane_grid::Configuration<std::string>::pane("left"),
      pane_grid::Configuration<std::string>::pane("right"))};
  std::optional<std::string> clipboard;

  Element<Msg> view() {
    return pane_grid::PaneGrid<Msg>(
               grid,
               [](pane_grid::Pane, std::string& word, std::optional<pane_grid::Focus>) {
                 return pane_grid::Content<Msg>(Element<Msg>(text(word)));
               })
        .on_key_press([](pane_grid::Pane, KeyCode key, Modifiers) -> std::optional<Msg> {
          if (key == KeyCode::C) return Msg{Key::Copy};
          if (key == KeyCode::V) return Msg{Key::Paste};
          return std::nullopt;
        });
  }
  void update(Msg m) {
    const auto focus = grid.idle_focus();
    if (!focus) return;
    if (std::get<Key>(m) == Key::Copy)
      clipboard = *grid.get(*focus);
    else if (clipboard)
      *grid.get(*focus) = *clipboard;
  }
  std::vector<std::string> words() const {
    std::vector<std::string> out;
    for (const auto& [pane, word] : grid.panes()) out.push_back(word);
    return out;
  }
};

constexpr Point kLeft{100, 100}, kRight{300, 100};

// Click the left pane, copy, click the right one, paste: the copy comes from the left pane and
// lands on the right one however the keys and clicks fall into batches.
TEST(LiveView, EachEventOfABatchMeetsTheScreenTheOnesBeforeItLeft) {
  const auto engine = test_fonts::make_engine();
  struct Row {
    const char* name;
    std::vector<std::vector<Event>> batches;
  };
  const Row rows[] = {
      {"one batch",
       {batch({click(kLeft), chord(KeyCode::C, kCtrl), click(kRight),
               chord(KeyCode::V, kCtrlShift)})}},
      {"the copy and the second click together",
       {click(kLeft), batch({chord(KeyCode::C, kCtrl), click(kRight)}),
        chord(KeyCode::V, kCtrlShift)}},
      {"a batch each",
       {click(kLeft), chord(KeyCode::C, kCtrl), click(kRight), chord(KeyCode::V, kCtrlShift)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Words words;
    test::Harness<Words::Msg> h(*engine, {400, 200}, [&] { return words.view(); });
    for (const auto& events : row.batches)
      h.deliver(events, [&](Words::Msg m) { words.update(std::move(m)); });
    EXPECT_EQ(words.words(), (std::vector<std::string>{"left", "left"}));
  }
}

// A form of two fields on 300 x 200: Tab (a key binding of the form, as the program's forms have)
// moves the focus to the second field; Enter in the second sends its text, copied when the view
// was built.
struct Form {
  struct Edited {
    int field;
    std::string text;
  };
  struct Tab {};
  struct Submit {
    std::string text;
  };
  using Msg = std::variant<Edited, Tab, Submit>;

  std::string first, second;
  TextInputState first_input = TextInputState::focused(), second_input;
  std::vector<std::string> submitted;
  bool digits_only = false;        // the first field keeps only the digits typed
  std::vector<std::string> edits;  // the first field's texts, as each edit left it
  int views = 0;

  Element<Msg> view() {
    ++views;
    auto field = [](TextInputState& state, const std::string& value, int index) {
      return text_input(state, "", value,
                        [index](std::string t) {
                          return Msg{Edited{index, std::move(t)}};
                        })
          .padding(10)
          .size(20);
    };
    return column<Msg>(
        {Element<Msg>(field(first_input, first, 0)),
         Element<Msg>(field(second_input, second, 1).on_submit(Msg{Submit{second}}))});
  }
  static std::optional<Msg> keys(const keyboard::Event& event) {
    const auto* press = std::get_if<KeyPressed>(&event);
    if (press && press->key == KeyCode::Tab) return Msg{Tab{}};
    return std::nullopt;
  }
  void update(Msg m) {
    if (auto* edited = std::get_if<Edited>(&m)) {
      std::string& text = edited->field == 0 ? first : second;
      text = edited->text;
      if (digits_only && edited->field == 0) {
        std::erase_if(text, [](char c) { return c < '0' || c > '9'; });
        edits.push_back(text);
      }
    }
    if (std::holds_alternative<Tab>(m) && first_input.is_focused()) {
      first_input.unfocus();
      second_input.focus();
    }
    if (auto* submit = std::get_if<Submit>(&m)) submitted.push_back(submit->text);
  }
};

// Delivers a batch as the runner does: the widgets, then the form's key binding, see each event;
// what both send is applied before the next event.
void deliver(test::Harness<Form::Msg>& h, test::Effects<Form::Msg>& fx, Form& form,
             std::vector<Event> events) {
  h.deliver_with(std::move(events),
                 [&](const Event& event, Routed routed, std::vector<Form::Msg>& messages) {
                   fx.publish(event, routed.status, routed.text_input_focused);
                   for (auto& m : fx.take()) messages.push_back(std::move(m));
                   for (auto& m : messages) form.update(std::move(m));
                   return !messages.empty();
                 });
}

// Text typed after Tab goes into the second field, and Enter right after the last keystroke sends
// the whole text, all in one batch.
TEST(LiveView, TabAndEnterInOneBatchWithTheTyping) {
  const auto engine = test_fonts::make_engine();
  Form form;
  test::Harness<Form::Msg> h(*engine, {300, 200}, [&] { return form.view(); });
  test::Effects<Form::Msg> fx;
  fx.subscribe(form_keyboard_subscription(&Form::keys));
  deliver(h, fx, form,
          batch({typed(U"demo"), chord(KeyCode::Tab), typed(U"secret"), chord(KeyCode::Enter)}));
  EXPECT_EQ(form.first, "demo");
  EXPECT_EQ(form.second, "secret");
  EXPECT_EQ(form.submitted, (std::vector<std::string>{"secret"}));
}

// Each key as the window system sends it: pressed, the character it types, released.
std::vector<Event> keystrokes(std::u32string_view text) {
  std::vector<Event> out;
  for (char32_t c : text) {
    const KeyCode code = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - U'a'));
    out.push_back(keyboard::Event{KeyPressed{code, {}}});
    out.push_back(keyboard::Event{CharacterReceived{c}});
    out.push_back(keyboard::Event{KeyReleased{code, {}}});
  }
  return out;
}

// The view is built again within a batch only before an event that follows a change of the
// state, and not within a run of typing into the focused field: events that send nothing, the
// keys of such a run, and the batch's last event cost no extra build.
TEST(LiveView, OnlyEventsThatChangeTheStateCostARebuild) {
  const auto engine = test_fonts::make_engine();
  struct Row {
    const char* name;
    std::vector<Event> batch;
    int builds;  // within and after the batch
  };
  const Row rows[] = {
      {"pointer moves",
       batch({{mouse::Event{mouse::CursorMoved{{10, 10}}}},
              {mouse::Event{mouse::CursorMoved{{20, 10}}}},
              {mouse::Event{mouse::CursorMoved{{30, 10}}}}}),
       1},
      {"characters", typed(U"abc"), 1},
      {"keystrokes", keystrokes(U"abc"), 1},
      // The run ends at Tab, whose message moves the focus; the release after it starts a run in
      // the second field, on a view built for that.
      {"keystrokes around Tab", batch({keystrokes(U"ab"), chord(KeyCode::Tab), keystrokes(U"cd")}),
       3},
      {"a click between characters", batch({typed(U"a"), click({150, 20}), typed(U"b")}), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Form form;
    test::Harness<Form::Msg> h(*engine, {300, 200}, [&] { return form.view(); });
    test::Effects<Form::Msg> fx;
    fx.subscribe(form_keyboard_subscription(&Form::keys));
    form.views = 0;
    deliver(h, fx, form, row.batch);
    EXPECT_EQ(form.views, row.builds);
  }
}

// A run of typing is routed as a whole, then every message of it applied in order: what the
// update makes of the text (here: digits only) comes out as if the view had been rebuilt after
// each key.
TEST(LiveView, ARunOfTypingAppliesEveryEditInOrder) {
  const auto engine = test_fonts::make_engine();
  Form form;
  form.digits_only = true;
  test::Harness<Form::Msg> h(*engine, {300, 200}, [&] { return form.view(); });
  test::Effects<Form::Msg> fx;
  deliver(h, fx, form, batch({typed(U"1a2"), keystrokes(U"b"), typed(U"3")}));
  EXPECT_EQ(form.first, "123");
  EXPECT_EQ(form.edits, (std::vector<std::string>{"1", "1", "12", "12", "123"}));
  // The field shows the text the state holds: the next key edits that.
  deliver(h, fx, form, typed(U"4"));
  EXPECT_EQ(form.first, "1234");
}

// A view made stale without a message (the window resized within the batch) is laid out again,
// at the new size, before the next event: a click where the view has only now grown meets it.
TEST(LiveView, AnInvalidatedViewIsLaidOutAgainBeforeTheNextEvent) {
  const auto engine = test_fonts::make_engine();
  ButtonState state;
  LiveView<int> view(*engine, [&] {
    return Element<int>(button<int>(state, text("wide")).on_press(1).width(Length::Fill));
  });
  // As the runner does: a resize sets the size the view is laid out at.
  struct Hooks {
    LiveView<int>& view;
    Size current{100, 40};
    std::vector<int> clicked;
    bool admit(Event& event) {
      if (const auto* w = std::get_if<window::Event>(&event))
        if (const auto* resized = std::get_if<window::Resized>(w)) {
          current = {float(resized->width), float(resized->height)};
          view.invalidate();
        }
      return true;
    }
    Size size() const { return current; }
    bool settle(const Event&, Routed, std::vector<int>& messages) {
      clicked.insert(clicked.end(), messages.begin(), messages.end());
      return false;
    }
  } hooks{view, {100, 40}, {}};
  view.rebuild(hooks.current);
  test::MemoryClipboard clipboard;
  std::vector<Event> events = batch({{window::Event{window::Resized{300, 40}}}, click({250, 20})});
  view.deliver(events, clipboard, hooks);
  EXPECT_EQ(hooks.clicked, (std::vector<int>{1}));
}

}  // namespace
}  // namespace ui
