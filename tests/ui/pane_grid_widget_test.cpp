/*
 * Drives the pane grid widget with pointer and key events and checks the messages it sends and the
 * state it leaves. The grid changes focus and the current action in the shared State directly,
 * while drags, ratios, shortcuts and closes come out as messages. No test applies those messages,
 * so a reported drop or ratio does not alter the arrangement; tests that need another state set it
 * themselves and rebuild the view.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/fonts.hpp"
#include "ui/pane_grid/pane_grid.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/pick_list.hpp"
#include "ui/widget/text.hpp"
#include "ui/widget/text_input.hpp"

namespace ui::pane_grid {
namespace {

struct Closed {
  Pane pane;
};
struct Keyed {
  Pane pane;  // the one focused when the key was pressed
  KeyCode key;
};
struct Msg {
  std::variant<DragEvent, ResizeEvent, Keyed, Closed, std::string> value;  // text: a field's
};

// The button's state lives with the pane's data because view() makes new elements on each build,
// and a press has to be remembered until its release.
struct PaneData {
  std::string name;
  ButtonState close;
};

// Two panes side by side on 408 x 200 with spacing 8: A at x 0-200, B at x 208-408, each with
// a title bar 30 high whose close button sits at its right end.
class PaneGridWidget : public ::testing::Test {
 protected:
  PaneGridWidget()
      : state(Configuration<PaneData>::split(Axis::Vertical, 0.5F,
                                             Configuration<PaneData>::pane({"A", {}}),
                                             Configuration<PaneData>::pane({"B", {}}))),
        harness(*engine, {408, 200}, [this] { return view(); }) {
    // The handles are given out by State, so they are looked up by name instead of assuming an
    // order.
    for (const auto& [pane, data] : state.panes()) (data.name == "A" ? a : b) = pane;
  }

  Element<Msg> view() {
    return PaneGrid<Msg>(state,
                         [](Pane pane, PaneData& data, std::optional<Focus>) {
                           // The button is 20 high and the title bar pads it by 5 on each side,
                           // which makes the bar's 30. For A, which ends at x 200, the same
                           // padding puts the button at x 175 to 195.
                           auto close = button(data.close, Element<Msg>(text("x")))
                                            .on_press(Msg{Closed{pane}})
                                            .width(20)
                                            .height(20)
                                            .padding(0);
                           return Content<Msg>(Element<Msg>(text(data.name + " body")))
                               .title_bar(TitleBar<Msg>(Element<Msg>(text(data.name)))
                                              .controls(std::move(close))
                                              .padding(5));
                         })
        .spacing(8)
        .on_drag([](DragEvent e) { return Msg{e}; })
        .on_resize(10, [](ResizeEvent e) { return Msg{e}; })
        .on_key_press([](Pane pane, KeyCode key, Modifiers) -> std::optional<Msg> {
          // Only D yields a message; for other keys the handler returns nothing and the grid stays
          // silent.
          if (key == KeyCode::D) return Msg{Keyed{pane, KeyCode::D}};
          return std::nullopt;
        });
  }

  // Members are initialised in the order declared. The harness is made from *engine and a view
  // function that reads state, so both must stay above it.
  std::unique_ptr<typeset::Engine> engine = test_fonts::make_engine();
  State<PaneData> state;
  test::Harness<Msg> harness;
  Pane a, b;
};

TEST_F(PaneGridWidget, PressFocusesThePaneUnderIt) {
  // A press on a pane's body moves the focus without sending a message.
  EXPECT_TRUE(harness.press({300, 150}).empty());
  EXPECT_EQ(state.idle_focus(), b);
  harness.release({300, 150});
  harness.press({50, 150});
  EXPECT_EQ(state.idle_focus(), a);
}

TEST_F(PaneGridWidget, TitleBarDragReportsPickDropAndCancel) {
  // The point is in A's title bar, clear of the close button, so the press itself starts the drag
  // and reports it.
  auto picked = harness.press({50, 10});
  ASSERT_EQ(picked.size(), 1U);
  const auto& pick = std::get<DragEvent>(picked[0].value);
  EXPECT_EQ(std::get<DragEvent::Picked>(pick.value).pane, a);
  EXPECT_TRUE(std::holds_alternative<Action::Dragging>(state.action().value));

  auto dropped = harness.release({300, 100});
  ASSERT_EQ(dropped.size(), 1U);
  const auto drop = std::get<DragEvent::Dropped>(std::get<DragEvent>(dropped[0].value).value);
  EXPECT_EQ(drop.pane, a);
  EXPECT_EQ(drop.target, b);
  // The focus stays with the pane that was dragged and does not move to the drop target.
  EXPECT_EQ(state.idle_focus(), a);

  // This time B is dragged. x 204 is in the gap from 200 to 208, where no pane can be the target,
  // so the drag is reported as canceled.
  harness.press({250, 10});
  auto canceled = harness.release({204, 100});  // between the panes
  ASSERT_EQ(canceled.size(), 1U);
  EXPECT_EQ(std::get<DragEvent::Canceled>(std::get<DragEvent>(canceled[0].value).value).pane, b);
}

TEST_F(PaneGridWidget, DividerDragReportsRatios) {
  // x 196 is 8 from the divider's line at 204, within the leeway of 10, so the divider takes the
  // press although the point belongs to A. A message follows only when the pointer moves.
  EXPECT_TRUE(harness.press({196, 150}).empty());  // inside A, within the leeway
  EXPECT_TRUE(std::holds_alternative<Action::Resizing>(state.action().value));
  auto moved = harness.move_cursor({102, 150});
  ASSERT_EQ(moved.size(), 1U);
  const auto resize = std::get<ResizeEvent>(moved[0].value);
  EXPECT_EQ(resize.split, state.splits()[0]);
  // 102 / 408 = 0.25. Further left than the grid, the ratio stops at 0.
  EXPECT_FLOAT_EQ(resize.ratio, 0.25F);
  auto beyond = harness.move_cursor({-40, 150});
  EXPECT_FLOAT_EQ(std::get<ResizeEvent>(beyond[0].value).ratio, 0.0F);
  EXPECT_TRUE(harness.send(mouse::Event{mouse::ButtonReleased{MouseButton::Left}}).empty());
  EXPECT_TRUE(std::holds_alternative<Action::Idle>(state.action().value));
}

TEST_F(PaneGridWidget, ControlsShowAndActOnlyWhileThePointerIsOverThePane) {
  harness.move_cursor({300, 150});
  EXPECT_EQ(harness.all_buttons().size(), 2U);  // both laid out
  // Counts the close buttons actually drawn, while all_buttons() above counts those laid out. No
  // name or body text here is a bare "x".
  auto x_texts = [&] {
    int n = 0;
    for (const auto& t : test::texts(harness.display_list()))
      if (t.text == "x") ++n;
    return n;
  };
  EXPECT_EQ(x_texts(), 1);
  harness.move_cursor({500, 500});
  EXPECT_EQ(x_texts(), 0);

  // A's close button sits at x 175-195, y 5-25.
  auto closed = harness.click({185, 15});
  // Exactly one message: the button lies in the title bar, yet pressing it does not also start a
  // drag. The same press still focuses A.
  ASSERT_EQ(closed.size(), 1U);
  EXPECT_EQ(std::get<Closed>(closed[0].value).pane, a);
  EXPECT_EQ(state.idle_focus(), a);
}

TEST_F(PaneGridWidget, KeyHandlerNeedsFocusIdleAndCtrl) {
  const Modifiers ctrl{.control = true};
  EXPECT_TRUE(harness.key(KeyCode::D, ctrl).empty());  // nothing focused
  state.focus(b);
  // Each line lacks one condition: here Ctrl is missing, on the next the handler declines the key.
  // Shift held along with Ctrl does not get in the way.
  EXPECT_TRUE(harness.key(KeyCode::D).empty());
  EXPECT_TRUE(harness.key(KeyCode::C, ctrl).empty());
  auto keyed = harness.key(KeyCode::D, {.shift = true, .control = true});
  ASSERT_EQ(keyed.size(), 1U);
  EXPECT_EQ(std::get<Keyed>(keyed[0].value).key, KeyCode::D);
  EXPECT_EQ(std::get<Keyed>(keyed[0].value).pane, b);

  // b is still the active pane during a drag, but shortcuts need an idle grid, so Ctrl+D gives
  // nothing.
  state.internal().set_action(Action{Action::Dragging{b, b}});
  harness.rebuild();
  EXPECT_TRUE(harness.key(KeyCode::D, ctrl).empty());
}

// A focused text input anywhere in the view (here above the grid) has the keys: the grid's
// shortcuts wait until it lets the focus go.
TEST_F(PaneGridWidget, KeysTypedIntoAFieldOutsideTheGridAreTheFields) {
  TextInputState field;
  std::string typed;
  // A second harness over the same state as the fixture's; the test sends its events only to this
  // one.
  test::Harness<Msg> h(*engine, {408, 240}, [&] {
    return Element<Msg>(column<Msg>(
        {Element<Msg>(text_input(field, "", typed, [](std::string t) { return Msg{std::move(t)}; })
                          .padding(10)
                          .size(20)),
         view()}));
  });
  const Modifiers ctrl{.control = true};
  state.focus(b);
  h.click({204, 20});
  ASSERT_TRUE(field.is_focused());
  // B is focused in the grid, so without the field this chord would send a Keyed message.
  EXPECT_TRUE(h.key(KeyCode::D, ctrl).empty());
  h.clipboard.content = "pasted";
  // Ctrl+V goes to the field, whose message carries the new text as a string.
  const auto pasted = h.key(KeyCode::V, ctrl);
  ASSERT_EQ(pasted.size(), 1U);
  EXPECT_EQ(std::get<std::string>(pasted[0].value), "pasted");

  // A press in the grid's pane B takes the focus from the field: the next Ctrl+D is the grid's.
  auto keyed = h.send({mouse::Event{mouse::CursorMoved{{300, 190}}},
                       mouse::Event{mouse::ButtonPressed{MouseButton::Left}},
                       mouse::Event{mouse::ButtonReleased{MouseButton::Left}},
                       keyboard::Event{keyboard::KeyPressed{KeyCode::D, ctrl}}});
  // The click and the key went in as one batch, so the focus had to leave the field before the key
  // was handled.
  EXPECT_FALSE(field.is_focused());
  ASSERT_EQ(keyed.size(), 1U);
  EXPECT_EQ(std::get<Keyed>(keyed[0].value).key, KeyCode::D);
}

TEST_F(PaneGridWidget, LaysOutPanesWithTitleBarsAndClampedRatios) {
  state.resize(state.splits()[0], 7.5F);
  harness.rebuild();
  const auto tree = harness.tree();
  ASSERT_EQ(tree.kind, "pane_grid");
  ASSERT_EQ(tree.children.size(), 2U);
  // The stored 7.5 is laid out as 1: A gets the 408 less the 8 of spacing, and B stays in the tree
  // with width 0.
  EXPECT_EQ(tree.children[0].bounds, (Rectangle{0, 0, 400, 200}));
  EXPECT_EQ(tree.children[1].bounds.width, 0.0F);
  EXPECT_EQ(tree.children[0].children[0].kind, "title_bar");
  EXPECT_EQ(tree.children[0].children[0].bounds.height, 30.0F);
  // Laying out does not write the limited ratio back to the state.
  EXPECT_EQ(std::get<Node::Split>(state.layout().value).ratio, 7.5F);
}

TEST(PaneGridOverlay, APickListInsideAPaneOpensItsMenu) {
  auto engine = test_fonts::make_engine();
  State<int> state(0);
  PickListState list;
  test::Harness<Msg> harness(*engine, {300, 300}, [&] {
    // The list is the pane's whole content, so its menu can reach the overlay layer only if the
    // grid passes on its content's overlay.
    return Element<Msg>(PaneGrid<Msg>(state, [&](Pane, int&, std::optional<Focus>) {
      return Content<Msg>(Element<Msg>(PickList<Msg, std::string>(
          list, {"1m", "1H"}, std::nullopt, [](std::string t) { return Msg{std::move(t)}; })));
    }));
  });
  harness.click({10, 10});
  EXPECT_TRUE(list.is_open);
  bool shown = false;
  // The menu draws several texts, so the results are combined with |= to find "1H" at any
  // position.
  for (const auto& t : test::texts(harness.display_list(), Layer::Overlay)) shown |= t.text == "1H";
  EXPECT_TRUE(shown);
  // The click that opened the list also focused the pane around it.
  EXPECT_EQ(state.idle_focus(), state.layout().first_pane());
}

}  // namespace
}  // namespace ui::pane_grid
