/*
 * Tests buttons through a harness that lays out a view, feeds it mouse events and returns the
 * messages it publishes. The fixture shows two buttons whose states live in `Screen`, so a test
 * can change the model, rebuild and look at both the states and the drawn result. Other tests
 * build their own harness to check fitting into small windows, style sheets and the mapping of
 * messages.
 */
#include "ui/widget/button.hpp"

#include <gtest/gtest.h>

#include "tests/ui/fonts.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace {

using namespace ui;

struct ButtonMsg {
  int id;
  friend bool operator==(ButtonMsg, ButtonMsg) = default;
};

// The button states live outside the view, so a press survives when the view function builds new
// elements.
struct Screen {
  ButtonState save, cancel;
  bool can_save = true;
};

// A button given no `on_press` message counts as disabled, which is how `can_save` reaches the
// Save button.
Element<ButtonMsg> view(Screen& s) {
  auto save = button<ButtonMsg>(s.save, text("Save")).padding(10);
  if (s.can_save) save.on_press(ButtonMsg{1});
  return column<ButtonMsg>(
             {save, button<ButtonMsg>(s.cancel, text("Cancel")).on_press(ButtonMsg{2})})
      .spacing(10);
}

// Member order matters: the harness is given the engine and a view that reads `screen`, so both
// are declared, and thus built, before it.
class ButtonTest : public ::testing::Test {
 protected:
  std::unique_ptr<typeset::Engine> engine = test_fonts::make_engine();
  Screen screen;
  test::Harness<ButtonMsg> h{*engine, {400, 300}, [this] { return view(screen); }};
};

TEST_F(ButtonTest, ListsButtonsWithTheirMessages) {
  auto all = h.all_buttons();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, "Save");
  EXPECT_TRUE(all[0].enabled);
  screen.can_save = false;
  // Changing `screen` alone does not alter the elements already built; the view function has to
  // run again.
  h.rebuild();
  EXPECT_FALSE(h.find_button("Save")->enabled);
}

TEST_F(ButtonTest, PublishesOnReleaseOverTheButton) {
  Point save = h.find_button("Save")->bounds.center();
  Point cancel = h.find_button("Cancel")->bounds.center();
  // A press only marks the state as pressed. The message comes with the release, and only over the
  // same button.
  EXPECT_TRUE(h.press(save).empty());
  EXPECT_TRUE(screen.save.is_pressed);
  EXPECT_EQ(h.release(save), std::vector<ButtonMsg>{ButtonMsg{1}});
  EXPECT_FALSE(screen.save.is_pressed);

  // Pressed on one, released on another: nothing.
  h.press(save);
  EXPECT_TRUE(h.release(cancel).empty());
  // Released outside after a press: nothing, and the press is over.
  h.press(cancel);
  // The point is inside the 400 by 300 window but away from both buttons.
  EXPECT_TRUE(h.release({390, 290}).empty());
  EXPECT_FALSE(screen.cancel.is_pressed);
  // The cursor was last moved off the buttons, and the right mouse button publishes nothing here.
  EXPECT_TRUE(h.send(mouse::Event{mouse::ButtonPressed{MouseButton::Right}}).empty());
}

TEST_F(ButtonTest, DisabledButtonIgnoresPressesAndLooksDisabled) {
  screen.can_save = false;
  h.rebuild();
  EXPECT_TRUE(h.click_button("Save").empty());
  EXPECT_FALSE(screen.save.is_pressed);
  DefaultButtonStyle style;
  // The text colour is compared with the default style's disabled look, so the missing message
  // must change the drawing as well as the behaviour.
  EXPECT_EQ(h.find_text("Save")->color, style.disabled().text_color);
}

// A button is drawn whole, its label inside its box and broken only between words, or it is
// left out: no frame, no label, no click.
TEST(ButtonFit, DrawnWholeOrNotAtAll) {
  auto engine = test_fonts::make_engine();
  ButtonState configure, another;
  struct Row {
    const char* name;
    Size window;
    std::vector<std::string> drawn;
  };
  // The padding of 10 on each side explains the sizes. A window 80 wide leaves 60 for a label, too
  // little for "Configure" but enough for the other label with one word per line; 40 leaves only
  // 20. A height of 30 leaves 10, less than a line of text. At 55 the first button fits, but the
  // spacing and a second one do not.
  const Row rows[] = {
      {"room for both", {400, 300}, {"Configure", "Use another method"}},
      {"one word per line", {80, 300}, {"Use another method"}},
      {"narrower than any word", {40, 300}, {}},
      {"lower than the first label", {400, 30}, {}},
      {"room for the first only", {400, 55}, {"Configure"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::Harness<ButtonMsg> h(*engine, row.window, [&] {
      return Element<ButtonMsg>(
          column<ButtonMsg>(
              {button<ButtonMsg>(configure, text("Configure")).padding(10).on_press({1}),
               button<ButtonMsg>(another, text("Use another method")).padding(10).on_press({2})})
              .spacing(5));
    });
    std::vector<std::string> drawn;
    for (const auto& b : h.all_buttons()) {
      drawn.push_back(b.text);
      const auto label = h.find_text(b.text);
      ASSERT_TRUE(label) << b.text;
      EXPECT_TRUE(test::lies_within(test::drawn_extent(*engine, *label), b.bounds)) << b.text;
      // A label narrower than its widest word would mean that a word was broken in the middle.
      EXPECT_LE(test::widest_word(*engine, *label), label->bounds.width) << b.text;
      EXPECT_FALSE(h.click(b.bounds.center()).empty()) << b.text;
    }
    EXPECT_EQ(drawn, row.drawn);
    // Counts the texts really drawn, so a label left behind by an omitted button would be noticed
    // even though the button list no longer has it.
    EXPECT_EQ(test::texts(h.display_list()).size(), row.drawn.size());
  }
}

// A button of a fixed size keeps it, even where its label reaches into the padding (an icon in
// a small square).
TEST(ButtonFit, AFixedSizeIsTheAuthorsChoice) {
  auto engine = test_fonts::make_engine();
  ButtonState icon;
  // The square of 20 less twice the padding of 5 leaves 10 for text of size 14, yet the bounds
  // must stay 20 by 20.
  test::Harness<ButtonMsg> h(*engine, {100, 100}, [&] {
    return Element<ButtonMsg>(button<ButtonMsg>(icon, text("x").size(14))
                                  .width(Length(20))
                                  .height(Length(20))
                                  .padding(5)
                                  .on_press({1}));
  });
  const auto found = h.find_button("x");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->bounds, (Rectangle{0, 0, 20, 20}));
}

// A sheet that takes the default way of deriving its states keeps its own colours in all of them.
struct AccentSheet {
  ButtonStyle active() const {
    return {{0, 0}, Color::rgb8(0x3B, 0x99, 0xFC), 4, 0, {}, Color::WHITE};
  }
  ButtonStyle hovered() const { return default_hovered(active()); }
  ButtonStyle pressed() const { return default_pressed(active()); }
  ButtonStyle disabled() const { return default_disabled(active()); }
};
// Checked at compile time: a plain class with these four methods satisfies the style concept, with
// no base class to derive from.
static_assert(ButtonStyleSheet<AccentSheet>);
static_assert(!std::is_polymorphic_v<DefaultButtonStyle> && std::is_final_v<DefaultButtonStyle>);

TEST(ButtonStyle, DefaultStatesFollowTheSheetsOwnActiveLook) {
  const AccentSheet sheet;
  const std::pair<const char*, ButtonStyle> looks[] = {
      {"hovered", sheet.hovered()}, {"pressed", sheet.pressed()}, {"disabled", sheet.disabled()}};
  for (const auto& [state, look] : looks) {
    SCOPED_TRACE(state);
    ASSERT_TRUE(look.background);
    // Derived states may change the opacity, so alpha is set to 1 on the look before comparing;
    // what remains is the sheet's own colour.
    EXPECT_EQ(look.background->with_alpha(1), Color::rgb8(0x3B, 0x99, 0xFC));
    EXPECT_EQ(look.text_color.with_alpha(1), Color::WHITE);
    EXPECT_EQ(look.border_radius, 4);
  }
  // The disabled look halves the opacity of the text: white with alpha 1 becomes white with 0.5.
  EXPECT_EQ(sheet.disabled().text_color.a, 0.5f);
}

TEST_F(ButtonTest, HoverShowsPointer) {
  h.move_cursor(h.find_button("Cancel")->bounds.center());
  EXPECT_EQ(h.interaction(), MouseInteraction::Pointer);
  // The last point inside the window, away from both buttons, so the pointer shape has to go back
  // to idle.
  h.move_cursor({399, 299});
  EXPECT_EQ(h.interaction(), MouseInteraction::Idle);
}

// Element::map lifts messages, also with mappers that capture data.
TEST(ElementMap, LiftsMessagesThroughNestedMappers) {
  struct Parent {
    int pane;
    ButtonMsg inner;
  };
  struct Top {
    Parent p;
  };
  auto engine = test_fonts::make_engine();
  ButtonState state;
  int pane = 7;
  // One click passes through both mappers: ButtonMsg{3} becomes Parent{7, {3}} and then Top around
  // it. The inner mapper holds `pane` by value, so it stays valid after the view function has
  // returned.
  test::Harness<Top> h(*engine, {200, 100}, [&] {
    Element<ButtonMsg> inner = button<ButtonMsg>(state, text("Go")).on_press(ButtonMsg{3});
    return inner.map([pane](ButtonMsg m) {
                  return Parent{pane, m};
                })
        .map([](Parent p) { return Top{p}; });
  });
  auto messages = h.click_button("Go");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].p.pane, 7);
  EXPECT_EQ(messages[0].p.inner, ButtonMsg{3});
}

}  // namespace
