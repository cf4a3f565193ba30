/*
 * Drives a drop-down list and the menu behind it through a test harness, with presses, cursor
 * moves, keys and wheel events. Each step is checked three ways: the state the widget changed, the
 * texts drawn in the overlay layer, and the messages that came out. State lives in the tests,
 * outside the widgets, and the view callback reads it whenever the harness builds the view. The
 * second half puts the menu under a widget of its own, which moves the highlight and reports picks
 * itself.
 */
#include "ui/widget/pick_list.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/fonts.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace ui {
namespace {

struct PickMsg {
  std::string value;
};

// Finds the first overlay text equal to the whole string, or nothing if there is none. Only that
// layer is searched, so a match comes from the open list and not from the field, which shows the
// selected option as well.
std::optional<test::FoundText> overlay_text(const test::Harness<PickMsg>& h,
                                            std::string_view text) {
  for (const auto& t : test::texts(h.display_list(), Layer::Overlay))
    if (t.text == text) return t;
  return std::nullopt;
}

class PickListTest : public ::testing::Test {
 protected:
  Element<PickMsg> view() {
    // A button sits right under the field, where the open list covers it.
    return column<PickMsg>({PickList<PickMsg, std::string>(state, {"One", "Two", "Three"}, selected,
                                                           [](std::string s) { return PickMsg{s}; })
                                .width(120)
                                .padding(5),
                            button(beneath, Element<PickMsg>(text("Beneath")))
                                .on_press(PickMsg{"beneath"})
                                .width(120)});
  }

  std::unique_ptr<typeset::Engine> engine = test_fonts::make_engine();
  PickListState state;
  ButtonState beneath;
  std::optional<std::string> selected = "Two";
  // Declared last because its lambda reads the members above: they exist before the harness is
  // made and outlive it.
  test::Harness<PickMsg> harness{*engine, {300, 300}, [this] { return view(); }};
};

TEST_F(PickListTest, OpenHoverPickClose) {
  const Rectangle field = harness.tree().children[0].bounds;
  EXPECT_EQ(harness.tree().children[0].text, "Two");
  EXPECT_TRUE(harness.click(field.center()).empty());
  ASSERT_TRUE(state.is_open);
  EXPECT_EQ(state.hovered, 1U);  // the selected option starts highlighted

  auto three = overlay_text(harness, "Three");
  ASSERT_TRUE(three.has_value());
  // The option text lines up with the field's own text, which its padding of 5 pushes in from the
  // edge.
  EXPECT_EQ(three->bounds.x, field.x + 5);
  EXPECT_GE(overlay_text(harness, "One")->bounds.y, field.bottom());

  harness.move_cursor(three->bounds.center());
  EXPECT_EQ(state.hovered, 2U);
  auto picked = harness.click(three->bounds.center());
  ASSERT_EQ(picked.size(), 1U);  // the button beneath never saw the press
  EXPECT_EQ(picked[0].value, "Three");
  EXPECT_FALSE(state.is_open);
  EXPECT_FALSE(overlay_text(harness, "Three").has_value());
}

TEST_F(PickListTest, EscapeOrAPressElsewhereClosesWithoutChoice) {
  const Rectangle field = harness.tree().children[0].bounds;
  harness.click(field.center());
  EXPECT_TRUE(harness.key(KeyCode::Escape).empty());
  EXPECT_FALSE(state.is_open);

  harness.click(field.center());
  // This point is near the far corner of the 300 by 300 window, away from the field and the
  // button, which are both 120 wide.
  EXPECT_TRUE(harness.click({290, 290}).empty());
  EXPECT_FALSE(state.is_open);

  // A second press on the field closes it too.
  harness.click(field.center());
  harness.click(field.center());
  EXPECT_FALSE(state.is_open);
}

// A widget that drives the list from the keyboard and learns of picks through the callback,
// as a search field does.
struct Search {
  std::vector<std::string> entries;
  std::optional<std::size_t> highlighted = 0;
  // Set by the menu's callback and cleared by the field's next event, which turns it into a
  // message.
  std::optional<std::size_t> picked;
  MenuState list;
};

class SearchField final : public Widget<PickMsg> {
 public:
  explicit SearchField(Search& s) : s_(&s) {}
  Length width() const override { return 200; }
  Length height() const override { return 30; }
  ui::Node layout(Renderer&, const Limits&) override { return ui::Node(Size{200, 30}); }
  MouseInteraction draw(Renderer&, const Defaults&, Layout, Point, const Rectangle&) override {
    return MouseInteraction::Idle;
  }
  // Nothing to hash: the layout is 200 by 30 whatever the state holds.
  void hash_layout(Hasher&) const override {}
  Status on_event(const Event& event, Layout, Point, Renderer&, Clipboard&,
                  Shell<PickMsg>& shell) override {
    if (const auto* keys = std::get_if<keyboard::Event>(&event)) {
      // Down moves the highlight one row and stops at the last: with 40 entries, 39 stays 39.
      if (const auto* press = std::get_if<keyboard::KeyPressed>(keys);
          press && press->key == KeyCode::Down)
        s_->highlighted = std::min(s_->highlighted.value_or(0) + 1, s_->entries.size() - 1);
    }
    // Checked on every event, not just keys, so a pick goes out with whatever event comes next.
    // The reset keeps it from being sent twice.
    if (s_->picked) {
      shell.publish(PickMsg{s_->entries[*s_->picked]});
      s_->picked.reset();
    }
    return Status::Ignored;
  }
  std::optional<OverlayElement<PickMsg>> overlay(Layout layout) override {
    const Rectangle b = layout.bounds();
    // The callback captures this pointer rather than the widget, so it depends only on the search
    // state.
    Search* s = s_;
    return menu_overlay<PickMsg>({b.x, b.bottom()},
                                 Menu<PickMsg>(
                                     s->list, s->entries, s->highlighted,
                                     [s](std::size_t i) -> std::optional<PickMsg> {
                                       // Returning no message leaves the report to on_event; the
                                       // menu itself sends nothing.
                                       s->picked = i;
                                       return std::nullopt;
                                     },
                                     b.width)
                                     .max_height(100));
  }

 private:
  Search* s_;
};

TEST(Menu, DrivenFromOutside) {
  auto engine = test_fonts::make_engine();
  Search search;
  for (int i = 0; i < 40; ++i) search.entries.push_back("entry " + std::to_string(i));
  MenuStyle style;
  test::Harness<PickMsg> harness(*engine, {300, 300},
                                 [&] { return Element<PickMsg>(SearchField(search)); });
  harness.key(KeyCode::Down);
  harness.key(KeyCode::Down);
  EXPECT_EQ(search.highlighted, 2U);
  auto row = overlay_text(harness, "entry 2");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->color, style.selected_text_color);
  EXPECT_EQ(overlay_text(harness, "entry 1")->color, style.text_color);

  // The list keeps the highlighted row in view.
  search.highlighted = 30;
  // The highlight was changed directly, without an event, so the view has to be built again before
  // the list can follow it.
  harness.rebuild();
  EXPECT_GT(search.list.scroll, 0.0F);
  ASSERT_TRUE(overlay_text(harness, "entry 30").has_value());

  // A click picks through the callback; the owner reports it on the next event.
  const auto target = *overlay_text(harness, "entry 29");
  EXPECT_TRUE(harness.press(target.bounds.center()).empty());
  EXPECT_EQ(search.picked, 29U);
  auto messages = harness.release(target.bounds.center());
  ASSERT_EQ(messages.size(), 1U);
  EXPECT_EQ(messages[0].value, "entry 29");

  // The wheel scrolls the list within its length.
  search.list.scroll = 0;
  harness.rebuild();
  // Far more than the list's length, so the scroll stops at its end: the height of 40 rows less
  // the 100 that are visible. Rows of 20 would give 700.
  harness.send(mouse::Event{mouse::WheelScrolled{{mouse::ScrollDelta::Unit::Pixels, 0, -10000}}});
  const float row_height = overlay_text(harness, "entry 39")->bounds.height;
  EXPECT_NEAR(search.list.scroll, 40 * row_height - 100, 0.01);
}

}  // namespace
}  // namespace ui
