/*
 * Drives a text field as a user would and checks the messages it sends, the text it draws, the
 * clipboard and the focus. The fixture plays the application: the view shows the form's value,
 * input sent through the harness returns messages, and applying them stores the new text and
 * rebuilds the view. The field never writes the value itself here, so messages that are not
 * applied leave the form as it was. A test that assigns to the form directly rebuilds before it
 * sends input that depends on the change.
 */
#include "ui/widget/text_input.hpp"

#include <gtest/gtest.h>

#include "tests/ui/fonts.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/flex.hpp"

namespace {

using namespace ui;

struct Msg {
  enum Kind { Changed, Submitted } kind;
  std::string text;
};

// The application state behind the view. The view's callback reads it on each rebuild, so
// assigning here and rebuilding changes the field's text, focus or mode.
struct Form {
  TextInputState input;
  std::string value;
  bool secure = false;
  bool secret = false;
};

class TextInputTest : public ::testing::Test {
 protected:
  // Declaration order matters: the harness below takes a reference to the engine and its view
  // reads the form, so both must be built before it and destroyed after it.
  std::unique_ptr<typeset::Engine> engine = test_fonts::make_engine();
  Form form;
  test::Harness<Msg> h{*engine, {300, 100}, [this] {
                         return Element<Msg>(text_input(form.input, "Username", form.value,
                                                        [](std::string t) {
                                                          return Msg{Msg::Changed, std::move(t)};
                                                        })
                                                 .on_submit(Msg{Msg::Submitted, {}})
                                                 .secure(form.secure)
                                                 .secret(form.secret)
                                                 .padding(10)
                                                 .size(20));
                       }};

  // Applies the messages as an application's update would, then rebuilds.
  void apply(const std::vector<Msg>& messages) {
    // A change carries the field's whole text, not the typed part, so with several in a batch the
    // last one wins. A submit leaves the value alone.
    for (const auto& m : messages)
      if (m.kind == Msg::Changed) form.value = m.text;
    h.rebuild();
  }
  // Each character is its own batch with a rebuild after it, so the field sees the form's new
  // value before the next one. Tests of a single batch call the harness directly instead.
  void type(std::u32string_view text) {
    for (char32_t c : text) apply(h.type(std::u32string(1, c)));
  }
  void key(KeyCode k, Modifiers m = {}) { apply(h.key(k, m)); }
};

constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kControl{.control = true};

// Three characters arrive with no rebuild between them, while the form still holds an empty value.
// Each edit must start from the one before it; starting from the form's value would make the last
// message "c" instead of "abc".
TEST_F(TextInputTest, EventsOfOneBatchBuildOnEachOther) {
  h.click({150, 20});
  for (const bool secure : {false, true}) {
    SCOPED_TRACE(secure);
    form.secure = secure;
    // The second round starts from an empty field again; the focus gained by the click before the
    // loop carries over.
    form.value.clear();
    h.rebuild();
    auto sent = h.type(U"abc");  // one batch, as between two frames
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent.back().text, "abc");
    apply(sent);
    // The same with a deletion: "abc" becomes "ab", then "abd". A 'd' added to the form's stale
    // value would bring the deleted 'c' back.
    sent = h.send({keyboard::Event{keyboard::KeyPressed{KeyCode::Backspace, {}}},
                   keyboard::Event{keyboard::CharacterReceived{U'd'}}});
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().text, "abd");
  }
}

TEST_F(TextInputTest, FocusesOnClickAndUnfocusesOutside) {
  EXPECT_FALSE(form.input.is_focused());
  EXPECT_TRUE(h.find_text("Username"));  // the placeholder
  h.click({150, 20});
  EXPECT_TRUE(form.input.is_focused());
  EXPECT_EQ(h.last_statuses().back(), Status::Ignored);  // the release
  type(U"ab");
  EXPECT_EQ(form.value, "ab");
  // Near the bottom of the 100 pixel high window, below the field.
  h.click({150, 95});
  EXPECT_FALSE(form.input.is_focused());
  EXPECT_TRUE(h.type(U"c").empty());
}

// Escape gives the focus up and keeps the text; both halves of the key are the field's, and a
// second Escape is not.
TEST_F(TextInputTest, EscapeLetsTheFocusGo) {
  h.click({150, 20});
  type(U"ab");
  EXPECT_TRUE(h.key(KeyCode::Escape).empty());
  EXPECT_FALSE(form.input.is_focused());
  EXPECT_EQ(h.last_statuses(), (std::vector<Status>{Status::Captured, Status::Captured}));
  EXPECT_TRUE(h.type(U"c").empty());
  EXPECT_TRUE(h.find_text("ab"));
  h.key(KeyCode::Escape);
  EXPECT_EQ(h.last_statuses(), (std::vector<Status>{Status::Ignored, Status::Ignored}));
}

// Each case types a text, presses its keys one by one with a rebuild after each, types again and
// compares the final value.
TEST_F(TextInputTest, EditingKeys) {
  struct Case {
    const char* name;
    std::u32string typed;
    std::vector<std::pair<KeyCode, Modifiers>> keys;
    std::u32string then_typed;
    std::string expect;
  };
  // For example, "hello" leaves the cursor after the fifth character; two Lefts bring it between
  // the two l's, so X gives "helXlo". In the accent case the value is six bytes of UTF-8, and
  // Backspace must take all three of the euro sign, not just one.
  const Case cases[] = {
      {"backspace", U"hello", {{KeyCode::Backspace, {}}}, U"", "hell"},
      {"left twice, then type",
       U"hello",
       {{KeyCode::Left, {}}, {KeyCode::Left, {}}},
       U"X",
       "helXlo"},
      {"home, delete", U"hello", {{KeyCode::Home, {}}, {KeyCode::Delete, {}}}, U"", "ello"},
      {"home, end, then type", U"hello", {{KeyCode::Home, {}}, {KeyCode::End, {}}}, U"!", "hello!"},
      {"ctrl+backspace deletes a word", U"one two", {{KeyCode::Backspace, kControl}}, U"", "one "},
      {"ctrl+left jumps a word", U"one two", {{KeyCode::Left, kControl}}, U"X", "one Xtwo"},
      {"shift+left selects, typing replaces",
       U"hello",
       {{KeyCode::Left, kShift}, {KeyCode::Left, kShift}},
       U"p",
       "help"},
      {"ctrl+a selects all, typing replaces", U"hello", {{KeyCode::A, kControl}}, U"x", "x"},
      {"ctrl+a, backspace clears",
       U"hello",
       {{KeyCode::A, kControl}, {KeyCode::Backspace, {}}},
       U"",
       ""},
      {"backspace removes a whole character",
       U"h\u00e9\u20ac",
       {{KeyCode::Backspace, {}}},
       U"",
       "h\u00e9"},
      {"backspace at the start does nothing",
       U"ab",
       {{KeyCode::Home, {}}, {KeyCode::Backspace, {}}},
       U"",
       "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A whole new form, so no text, cursor or selection of the previous case remains; the field
    // starts focused without a click.
    form = Form{TextInputState::focused(), ""};
    h.rebuild();
    type(c.typed);
    for (auto [k, m] : c.keys) key(k, m);
    type(c.then_typed);
    EXPECT_EQ(form.value, c.expect);
  }
}

TEST_F(TextInputTest, SubmitOnEnterOnly) {
  form.input.focus();
  h.rebuild();
  auto messages = h.key(KeyCode::Enter);
  // Exactly one message: Enter submits and does not report a change of the text as well.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].kind, Msg::Submitted);
  EXPECT_TRUE(h.key(KeyCode::Tab).empty());
  EXPECT_EQ(h.last_statuses()[0], Status::Ignored);  // Tab is left to the form
}

TEST_F(TextInputTest, ClipboardCopyCutPaste) {
  form.input.focus();
  h.rebuild();
  type(U"secret words");
  // Selects back to the start of the word, from position 12 to 7. Copying keeps the selection,
  // which is why the cut below removes the same word.
  key(KeyCode::Left, {.shift = true, .control = true});
  key(KeyCode::C, kControl);
  EXPECT_EQ(h.clipboard.content, "words");
  key(KeyCode::X, kControl);
  EXPECT_EQ(form.value, "secret ");
  // The field holds one line, so the line break is dropped from the pasted text.
  h.clipboard.content = "pa\nste";
  key(KeyCode::V, kControl);
  EXPECT_EQ(form.value, "secret paste");
}

TEST_F(TextInputTest, SecureModeShowsDotsAndNeverCopies) {
  form.secure = true;
  form.input.focus();
  h.rebuild();
  type(U"hunter2");
  EXPECT_EQ(form.value, "hunter2");
  EXPECT_FALSE(h.find_text("hunter2"));
  std::string dots;
  // The UTF-8 bytes of one bullet, repeated for the seven characters of "hunter2".
  for (int i = 0; i < 7; ++i) dots += "\xE2\x80\xA2";
  EXPECT_TRUE(h.find_text(dots));
  key(KeyCode::A, kControl);
  key(KeyCode::C, kControl);
  key(KeyCode::X, kControl);
  // The clipboard was never written, not even with an empty text. The refused cut must not delete
  // either, so the value stays whole.
  EXPECT_FALSE(h.clipboard.content);
  EXPECT_EQ(form.value, "hunter2");
  // Pasting is still allowed, and it replaces everything because the selection made by Ctrl+A is
  // still there.
  h.clipboard.content = "42";
  key(KeyCode::V, kControl);
  EXPECT_EQ(form.value, "42");
}

// Unlike the secure mode, a secret is drawn as typed; copying and cutting are refused just the
// same, and the tree reports that it holds a secret.
TEST_F(TextInputTest, ACodeShownInClearIsNeverCopied) {
  form.secret = true;
  form.input.focus();
  h.rebuild();
  type(U"739164");
  EXPECT_TRUE(h.find_text("739164"));
  EXPECT_EQ(test::holds_secret(h.tree()), std::vector<bool>{true});
  key(KeyCode::A, kControl);
  key(KeyCode::C, kControl);
  key(KeyCode::X, kControl);
  EXPECT_FALSE(h.clipboard.content);
  EXPECT_EQ(form.value, "739164");
}

// The value was set by the program, not typed, so a cursor left at the start would give "dabc".
TEST_F(TextInputTest, ProgrammaticFocusMovesCursorToEnd) {
  form.value = "abc";
  form.input = TextInputState::focused();
  h.rebuild();
  type(U"d");
  EXPECT_EQ(form.value, "abcd");
  form.input.unfocus();
  h.rebuild();
  EXPECT_TRUE(h.type(U"e").empty());
}

TEST_F(TextInputTest, ClickPlacesCursorAndShowsTextCursor) {
  form.value = "abcdef";
  h.rebuild();
  Rectangle box = h.tree().bounds;
  // The padding is 10, so this is one pixel into the text, on the left half of the "a", and the
  // cursor goes before it.
  h.click({box.x + 10 + 1, box.center().y});  // just inside the padding: before "a"
  type(U"_");
  EXPECT_EQ(form.value, "_abcdef");
  h.move_cursor(box.center());
  EXPECT_EQ(h.interaction(), MouseInteraction::Text);
}

}  // namespace
