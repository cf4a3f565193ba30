/*
 * Exercises the pane grid's state without any widget: building the split tree, splitting, closing,
 * swapping, resizing, finding neighbours and tracking focus. Tests name panes by their string
 * value, turn the name into a pane handle with find, and read the resulting arrangement back with
 * leaves. Geometry is checked by passing the state's tree to layout, which fills separate lists of
 * pane and split regions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ui/pane_grid/state.hpp"

namespace ui::pane_grid {
namespace {

using Config = Configuration<std::string>;

// A | C over B | D: the left column split in half, the right one at a quarter.
State<std::string> four_panes() {
  return State<std::string>(
      Config::split(Axis::Vertical, 0.5F,
                    Config::split(Axis::Horizontal, 0.5F, Config::pane("A"), Config::pane("B")),
                    Config::split(Axis::Horizontal, 0.25F, Config::pane("C"), Config::pane("D"))));
}

Pane find(const State<std::string>& state, const std::string& name) {
  for (const auto& [pane, value] : state.panes())
    if (value == name) return pane;
  // ADD_FAILURE marks the test as failed but lets it run on, so the caller goes on with a default
  // Pane.
  ADD_FAILURE() << "no pane " << name;
  return {};
}

// Walks the layout tree rather than state.panes(), so the order of the names shows where each pane
// sits: first side of a split before the second.
std::vector<std::string> leaves(const State<std::string>& state) {
  std::vector<Pane> panes;
  state.layout().panes(panes);
  std::vector<std::string> names;
  for (Pane pane : panes) names.push_back(*state.get(pane));
  return names;
}

TEST(PaneGridState, BuildsFromConfigurationWithDistinctIds) {
  auto state = four_panes();
  EXPECT_EQ(state.len(), 4U);
  EXPECT_EQ(leaves(state), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(state.splits().size(), 3U);
  EXPECT_EQ(state.active(), std::nullopt);
  EXPECT_EQ(state.layout().first_pane(), find(state, "A"));
}

TEST(PaneGridState, SplitPutsNewPaneSecondAndFocusesIt) {
  State<std::string> state("A");
  const Pane a = find(state, "A");
  auto fresh = state.split(Axis::Horizontal, a, "B");
  ASSERT_TRUE(fresh.has_value());
  EXPECT_NE(*fresh, a);
  EXPECT_EQ(state.idle_focus(), fresh);
  // The single pane was the root of the tree; after the split the root is a split node, and
  // std::get throws if it is not.
  const auto& split = std::get<Node::Split>(state.layout().value);
  EXPECT_EQ(split.axis, Axis::Horizontal);
  EXPECT_EQ(split.ratio, 0.5F);
  EXPECT_EQ(leaves(state), (std::vector<std::string>{"A", "B"}));

  // Splitting an unknown pane returns nothing and leaves both the pane count and the focus as they
  // were.
  EXPECT_EQ(state.split(Axis::Vertical, Pane{999}, "X"), std::nullopt);
  EXPECT_EQ(state.len(), 2U);
  EXPECT_EQ(state.idle_focus(), fresh);
}

TEST(PaneGridState, IdsAreNeverReused) {
  State<std::string> state("A");
  auto b = state.split(Axis::Vertical, find(state, "A"), "B");
  state.close(*b);
  auto c = state.split(Axis::Vertical, find(state, "A"), "C");
  // B is closed before C is made, so an implementation that handed out freed ids would give C the
  // id of B.
  EXPECT_NE(b, c);
  std::vector<Split> splits = state.splits();
  ASSERT_EQ(splits.size(), 1U);
  // Pane and split ids must differ from each other too, not just among their own kind.
  EXPECT_NE(splits[0].id, c->id);
}

TEST(PaneGridState, CloseMovesFocusToFirstPaneOfSibling) {
  auto state = four_panes();
  // Closing A leaves B; closing the left column's B then leaves the right subtree, whose first
  // pane is C.
  auto removed = state.close(find(state, "A"));
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(*removed, "A");
  // Nothing was focused before the close, so the focus on B comes from the close itself.
  EXPECT_EQ(state.idle_focus(), find(state, "B"));
  state.close(find(state, "B"));
  EXPECT_EQ(state.idle_focus(), find(state, "C"));
  EXPECT_EQ(leaves(state), (std::vector<std::string>{"C", "D"}));
  EXPECT_EQ(state.len(), 2U);
}

TEST(PaneGridState, NeverClosesTheLastPane) {
  State<std::string> state("A");
  state.focus(find(state, "A"));
  // The refused close returns nothing, as for an unknown pane, and the focus set above stays.
  EXPECT_EQ(state.close(find(state, "A")), std::nullopt);
  EXPECT_EQ(state.close(Pane{42}), std::nullopt);
  EXPECT_EQ(state.len(), 1U);
  EXPECT_EQ(state.idle_focus(), find(state, "A"));
}

TEST(PaneGridState, SwapExchangesPlacesAndKeepsStates) {
  auto state = four_panes();
  const Pane a = find(state, "A"), d = find(state, "D");
  // The handles trade places in the tree while each keeps its value: a now sits last, where D was,
  // and still yields "A".
  state.swap(a, d);
  EXPECT_EQ(leaves(state), (std::vector<std::string>{"D", "B", "C", "A"}));
  EXPECT_EQ(*state.get(a), "A");
  // Swapping a pane with itself must change nothing.
  state.swap(a, a);
  EXPECT_EQ(leaves(state), (std::vector<std::string>{"D", "B", "C", "A"}));
}

TEST(PaneGridState, ResizeKeepsStoredRatioAndLayoutClamps) {
  struct Case {
    float stored;
    float used;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The stored ratio is kept as given; only the layout limits it to 0 through 1, and NaN is laid
  // out as an even split.
  const Case cases[] = {{0.3F, 0.3F}, {-2.0F, 0.0F},
                        {7.0F, 1.0F}, {inf, 1.0F},
                        {-inf, 0.0F}, {std::numeric_limits<float>::quiet_NaN(), 0.5F}};
  for (auto [stored, used] : cases) {
    State<std::string> state("A");
    state.split(Axis::Vertical, find(state, "A"), "B");
    const Split split = state.splits().at(0);
    state.resize(split, stored);
    const float kept = std::get<Node::Split>(state.layout().value).ratio;
    // NaN never equals itself, so that case needs its own check.
    EXPECT_TRUE(kept == stored || (std::isnan(kept) && std::isnan(stored)));

    std::vector<PaneRegion> panes;
    std::vector<SplitRegion> splits;
    layout(state.layout(), Rectangle{0, 0, 100, 50}, 0, panes, splits);
    ASSERT_EQ(splits.size(), 1U);
    EXPECT_EQ(splits[0].ratio, used) << stored;
    // Widths are rounded to whole pixels and the second pane takes the rest: 0.3 of 100 gives 30
    // and 70, with no pixel lost or counted twice.
    EXPECT_EQ(panes[0].bounds.width, std::round(100 * used)) << stored;
    EXPECT_EQ(panes[0].bounds.width + panes[1].bounds.width, 100.0F) << stored;
  }
}

TEST(PaneGridState, LayoutLeavesSpacingBetweenPanes) {
  auto state = four_panes();
  std::vector<PaneRegion> panes;
  std::vector<SplitRegion> splits;
  layout(state.layout(), Rectangle{0, 0, 408, 208}, 8, panes, splits);
  ASSERT_EQ(panes.size(), 4U);
  // The 8 of spacing is taken half from each side of a divider. The root divides 408 at 204,
  // giving 0-200 and 208-408; the right column divides 208 at 52, so C ends at 48 and D starts at
  // 56.
  EXPECT_EQ(panes[0].bounds, (Rectangle{0, 0, 200, 100}));     // A
  EXPECT_EQ(panes[1].bounds, (Rectangle{0, 108, 200, 100}));   // B
  EXPECT_EQ(panes[2].bounds, (Rectangle{208, 0, 200, 48}));    // C
  EXPECT_EQ(panes[3].bounds, (Rectangle{208, 56, 200, 152}));  // D
  EXPECT_EQ(splits[0].line, 204.0F);
}

TEST(PaneGridState, AdjacentProbesJustBeyondEachEdge) {
  auto state = four_panes();
  struct Case {
    const char* from;
    Direction direction;
    const char* to;  // empty: none
  };
  // D's left probe sits one pixel below D's top, which is beside A, not B.
  const Case cases[] = {
      {"A", Direction::Up, ""},     {"A", Direction::Down, "B"}, {"A", Direction::Left, ""},
      {"A", Direction::Right, "C"}, {"B", Direction::Up, "A"},   {"B", Direction::Down, ""},
      {"B", Direction::Right, "D"}, {"C", Direction::Down, "D"}, {"C", Direction::Left, "A"},
      {"C", Direction::Right, ""},  {"D", Direction::Up, "C"},   {"D", Direction::Left, "A"},
      {"D", Direction::Down, ""},
  };
  // Neighbours follow from where panes lie, not from the tree: A starts at the top and finds C on
  // its right, while B starts halfway down, past C's quarter, and finds D.
  for (const auto& c : cases) {
    auto found = state.adjacent(find(state, c.from), c.direction);
    if (std::string(c.to).empty()) {
      EXPECT_EQ(found, std::nullopt) << c.from << " " << int(c.direction);
    } else {
      ASSERT_TRUE(found.has_value()) << c.from << " " << int(c.direction);
      EXPECT_EQ(*state.get(*found), c.to) << c.from << " " << int(c.direction);
    }
  }
  // An unknown pane has no neighbour in any direction.
  EXPECT_EQ(state.adjacent(Pane{999}, Direction::Up), std::nullopt);
}

TEST(PaneGridState, FocusIsKeptInEveryAction) {
  auto state = four_panes();
  const Pane b = find(state, "B");
  state.focus(b);
  EXPECT_EQ(state.idle_focus(), b);
  // The action set here names b as its focus, so active() still reports it; idle_focus() answers
  // only while no drag or resize is under way.
  state.internal().set_action(Action{Action::Dragging{b, b}});
  EXPECT_EQ(state.active(), b);
  EXPECT_EQ(state.idle_focus(), std::nullopt);
  state.internal().set_action(Action{Action::Resizing{state.splits()[0], Axis::Vertical, b}});
  EXPECT_EQ(state.active(), b);
  // The focus is cleared even though a resize is in progress.
  state.unfocus();
  EXPECT_EQ(state.active(), std::nullopt);
}

}  // namespace
}  // namespace ui::pane_grid
