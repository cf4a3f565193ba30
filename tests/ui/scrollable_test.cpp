#include "ui/widget/scrollable.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "tests/ui/fonts.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/reveal.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text_input.hpp"

namespace ui {
namespace {

struct None {};

// Twenty rows of 50 in a 200 x 200 viewport: 1000 of content, at most 800 of offset; the
// scroller is 40 high on a track at x 190-200.
class ScrollableTest : public ::testing::Test {
 protected:
  Element<None> view() {
    Scrollable<None> list(state);
    for (int i = 0; i < 20; ++i) list.push(Element<None>(space(Length::Fill, 50)));
    return std::move(list).width(Length::Fill).height(Length::Fill);
  }
  void wheel(mouse::ScrollDelta::Unit unit, float y) {
    harness.send(mouse::Event{mouse::WheelScrolled{{unit, 0, y}}});
  }

  std::unique_ptr<typeset::Engine> engine = test_fonts::make_engine();
  ScrollableState state;
  test::Harness<None> harness{*engine, {200, 200}, [this] { return view(); }};
};

TEST_F(ScrollableTest, WheelMovesWithinTheContent) {
  harness.move_cursor({100, 100});
  struct Step {
    mouse::ScrollDelta::Unit unit;
    float y;
    float offset;
  };
  using U = mouse::ScrollDelta::Unit;
  const Step steps[] = {{U::Lines, -1, 60},
                        {U::Pixels, -30, 90},
                        {U::Lines, 5, 0},
                        {U::Lines, -100, 800},
                        {U::Pixels, 0, 800}};
  for (auto s : steps) {
    wheel(s.unit, s.y);
    EXPECT_EQ(state.offset, s.offset) << s.y;
  }
  // Outside the viewport the wheel does nothing.
  harness.move_cursor({500, 100});
  wheel(U::Lines, 3);
  EXPECT_EQ(state.offset, 800.0F);
}

TEST_F(ScrollableTest, ScrollerDragAndTrackPress) {
  harness.press({195, 10});  // on the scroller, a quarter down it
  EXPECT_TRUE(state.is_scroller_grabbed());
  harness.move_cursor({195, 90});  // scroller top at 80 of 160 free
  EXPECT_EQ(state.offset, 400.0F);
  harness.move_cursor({100, 1000});
  EXPECT_EQ(state.offset, 800.0F);
  harness.send(mouse::Event{mouse::ButtonReleased{MouseButton::Left}});
  EXPECT_FALSE(state.is_scroller_grabbed());

  harness.press({195, 20});  // on the track above the scroller: centred there
  EXPECT_EQ(state.offset, 0.0F);
  harness.send(mouse::Event{mouse::ButtonReleased{MouseButton::Left}});
}

TEST_F(ScrollableTest, ContentIsClippedAndShiftedAndSnapsToTop) {
  state.offset = 120;
  harness.rebuild();
  bool clipped = false, shifted = false;
  for (const auto& p : harness.display_list().layer(Layer::Base)) {
    if (const auto* clip = std::get_if<PushClip>(&p))
      clipped = clip->bounds == Rectangle{0, 0, 200, 200};
    if (const auto* t = std::get_if<PushTranslate>(&p)) shifted = t->offset == Vector{0, -120};
  }
  EXPECT_TRUE(clipped);
  EXPECT_TRUE(shifted);
  state.snap_to_top();
  harness.rebuild();
  EXPECT_EQ(state.offset, 0.0F);
  // An offset beyond a content that shrank comes back inside it.
  state.offset = 5000;
  harness.rebuild();
  EXPECT_EQ(state.offset, 800.0F);
}

// Content shorter than the viewport is as tall as it: a Fill row takes what the fixed ones leave,
// so the last one sits at the viewport's bottom. Taller content scrolls, the Fill row at nothing.
// Twenty fields 40 high, 10 apart, in a 200 x 200 list: field i spans 50 i to 50 i + 40. A field
// given the focus, from outside or by a click, and a part asked to show, are scrolled into view by
// the least move, once: the list scrolls freely after.
TEST(ScrollableContent, AFocusedFieldOrAnAskedPartScrollsIntoView) {
  auto engine = test_fonts::make_engine();
  ScrollableState scroll;
  std::array<TextInputState, 20> fields;
  RevealState last;
  std::string value;
  test::Harness<std::string> h(*engine, {200, 200}, [&] {
    Scrollable<std::string> list(scroll);
    list.spacing(10);
    for (auto& field : fields) {
      Element<std::string> input(
          text_input(field, "", value, [](std::string t) { return t; }).padding(10).size(20));
      list.push(&field == &fields.back() ? Element<std::string>(reveal(last, input)) : input);
    }
    return std::move(list).width(Length::Fill).height(Length::Fill);
  });
  struct Step {
    const char* name;
    std::function<void()> act;
    float offset;
  };
  const Step steps[] = {
      {"a field below the view, focused", [&] { fields[10].focus(); }, 540 - 200},
      {"a field above it", [&] { fields[2] = TextInputState::focused(); }, 100},
      {"a field in view stays where it is", [&] { fields[3].focus(); }, 100},
      {"the last, asked to show", [&] { last.ask(); }, 990 - 200},
      {"a field clicked where it shows in part",
       [&] {
         scroll.offset = 420;  // field 12 shows from 600 to 620
         h.rebuild();
         h.click({100, 190});
         EXPECT_TRUE(fields[12].is_focused());
       },
       640 - 200},
      {"two at once: the later one whole",
       [&] {
         fields[0].focus();
         fields[4].focus();
       },
       240 - 200},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    h.rebuild();
    EXPECT_EQ(scroll.offset, step.offset);
    scroll.offset = 500;  // scrolled away by hand
    h.rebuild();
    EXPECT_EQ(scroll.offset, 500);
    scroll.offset = step.offset;
  }
}

TEST(ScrollableContent, WhatFillsTheContentReachesTheViewportsBottom) {
  auto engine = test_fonts::make_engine();
  struct Row {
    const char* name;
    Size window;
    float footer_top, max_offset;
  };
  const Row rows[] = {{"taller window", {200, 200}, 150, 0}, {"lower window", {200, 40}, 0, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScrollableState state;
    test::Harness<None> harness(*engine, row.window, [&] {
      return Element<None>(Scrollable<None>(state)
                               .push(Element<None>(space(Length::Fill, Length::Fill)))
                               .push(Element<None>(space(Length::Fill, 50)))
                               .width(Length::Fill)
                               .height(Length::Fill));
    });
    const Layout footer = Layout(harness.layout()).child(0).child(1);
    EXPECT_FLOAT_EQ(footer.bounds().y, row.footer_top);
    state.offset = 1000;
    harness.rebuild();
    EXPECT_FLOAT_EQ(state.offset, row.max_offset);
  }
}

TEST(ScrollableContent, PressesReachTheRowUnderThePointer) {
  auto engine = test_fonts::make_engine();
  ScrollableState state;
  std::vector<ButtonState> rows(20);
  test::Harness<int> harness(*engine, {200, 200}, [&] {
    Scrollable<int> list(state);
    for (int i = 0; i < 20; ++i)
      list.push(
          button(rows[i], Element<int>(space(Length::Fill, 40))).on_press(i).width(Length::Fill));
    return Element<int>(std::move(list).width(Length::Fill).height(Length::Fill));
  });
  state.offset = 120;  // rows are 50 high with their padding: row 2 spans 100-150
  harness.rebuild();
  EXPECT_EQ(harness.click({50, 10}), std::vector<int>{2});
  EXPECT_TRUE(harness.click({195, 10}).empty());  // the scroll bar, not the row
}

}  // namespace
}  // namespace ui
