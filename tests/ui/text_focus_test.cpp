// Whether a text input held the keyboard focus when each event of a batch arrived: what the pane
// grid and the window's key bindings consult.
#include "ui/text_focus.hpp"

#include <gtest/gtest.h>

#include "tests/ui/fonts.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text_input.hpp"

namespace {

using namespace ui;

// Two fields above each other on 300 x 200, 40 high each; below them nothing.
struct Fields {
  // Owned outside the view, so that focus set before or during a batch is still there when the
  // view is built again.
  TextInputState first, second;
  std::string value;
};

constexpr Point kFirst{150, 20};
// The second field spans 40 to 80, so this is its middle; the third point lies below both.
constexpr Point kSecond{150, 60};
constexpr Point kBelow{150, 150};

// The press carries no position of its own, so the cursor has to be moved there first.
std::vector<Event> click(Point at) {
  return {mouse::Event{mouse::CursorMoved{at}}, mouse::Event{mouse::ButtonPressed{}},
          mouse::Event{mouse::ButtonReleased{}}};
}
// Three events, the character between press and release, and each is judged separately.
std::vector<Event> key_d() {
  return {keyboard::Event{keyboard::KeyPressed{KeyCode::D, {.control = true}}},
          keyboard::Event{keyboard::CharacterReceived{U'd'}},
          keyboard::Event{keyboard::KeyReleased{KeyCode::D, {.control = true}}}};
}
std::vector<Event> escape() {
  return {keyboard::Event{keyboard::KeyPressed{KeyCode::Escape, {}}},
          keyboard::Event{keyboard::KeyReleased{KeyCode::Escape, {}}}};
}
// The last two have no counterpart, a press never released and a release never pressed: the answer
// for these keys does not depend on pairs.
std::vector<Event> function_keys() {
  return {keyboard::Event{keyboard::KeyPressed{KeyCode::F11, {}}},
          keyboard::Event{keyboard::KeyReleased{KeyCode::F11, {}}},
          keyboard::Event{keyboard::KeyPressed{KeyCode::F1, {.alt = true}}},
          keyboard::Event{keyboard::KeyReleased{KeyCode::F12, {.control = true}}}};
}
// Takes the first batch by value, so it can append to its own copy and return it.
std::vector<Event> then(std::vector<Event> a, const std::vector<Event>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TextFocus, EachEventOfABatchLearnsWhetherAFieldHadTheKeys) {
  const auto engine = test_fonts::make_engine();
  struct Row {
    const char* name;
    bool first_focused;  // before the batch, as the application left it
    std::vector<Event> batch;
    std::vector<bool> expected;
  };
  // In the click rows the move and the press still see the focus as it was before; the release is
  // the first event to see the change. With Escape the release still counts as the field's, so a
  // window binding does not take it for its own.
  const Row rows[] = {
      {"no field focused", false, key_d(), {false, false, false}},
      {"a field focused", true, key_d(), {true, true, true}},
      {"a click into a field counts from the event after the press",
       false,
       then(click(kSecond), key_d()),
       {false, false, true, true, true, true}},
      {"a click outside ends it for the keys after it",
       true,
       then(click(kBelow), key_d()),
       {true, true, false, false, false, false}},
      {"Escape lets the field go, its release included; the next Escape is not the field's",
       true,
       then(escape(), escape()),
       {true, true, false, false}},
      {"Escape without a field focused is nobody's", false, escape(), {false, false}},
      {"the function keys, which no field uses, are the window's",
       true,
       then(function_keys(), key_d()),
       {false, false, false, false, true, true, true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // New for each row, so no focus is carried over, and declared before the harness whose view
    // refers to it.
    Fields fields;
    if (row.first_focused) fields.first.focus();
    auto field = [&](TextInputState& state) {
      return Element<std::string>(
          text_input(state, "", fields.value, [](std::string t) { return t; })
              .padding(10)
              .size(20));
    };
    test::Harness<std::string> h(*engine, {300, 200}, [&] {
      return Element<std::string>(column<std::string>({field(fields.first), field(fields.second)}));
    });
    ASSERT_EQ(row.batch.size(), row.expected.size());
    // The whole batch goes in at once. The focus changes in the middle of it, so one answer for
    // all its events would be wrong.
    h.send(row.batch);
    std::vector<bool> held;
    // One entry for each event, in the order sent; a missing or extra entry fails the comparison
    // too.
    for (const Routed& r : h.last_routed()) held.push_back(r.text_input_focused);
    EXPECT_EQ(held, row.expected);
  }
}

}  // namespace
