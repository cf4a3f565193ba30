/*
 * Checks how a point is matched to a divider, a split ratio or a pane. Each test lays out the same
 * four panes afresh and queries the resulting regions, so the expected numbers all follow from one
 * geometry.
 */
#include <gtest/gtest.h>

#include "ui/pane_grid/hit.hpp"
#include "ui/pane_grid/state.hpp"

namespace ui::pane_grid {
namespace {

struct Laid {
  State<int> state;
  std::vector<PaneRegion> panes;
  std::vector<SplitRegion> splits;
};

// 1 | 3 over 2 | 4 on 408 x 208 with spacing 8: dividers at x 204, y 104 (left), y 52 (right).
Laid four_laid_panes() {
  using C = Configuration<int>;
  Laid laid{State<int>(C::split(Axis::Vertical, 0.5F,
                                C::split(Axis::Horizontal, 0.5F, C::pane(1), C::pane(2)),
                                C::split(Axis::Horizontal, 0.25F, C::pane(3), C::pane(4)))),
            {},
            {}};
  // Splits come out parent first, then left before right: 0 is the root, 1 the left divider, 2 the
  // right one.
  layout(laid.state.layout(), {0, 0, 408, 208}, 8, laid.panes, laid.splits);
  return laid;
}

TEST(PaneGridHit, FindsTheNearestDividerWithinLeeway) {
  auto laid = four_laid_panes();
  const SplitRegion& root = laid.splits[0];
  const SplitRegion& right = laid.splits[2];
  struct Case {
    float x, y;
    const SplitRegion* expected;
  };
  // The leeway of 10 is inclusive: 214 is 10 from 204 and hits, 215 misses. At (210, 52) the root
  // is 6 away but the right divider 0, so the nearer wins.
  const Case cases[] = {
      {204, 150, &root},           {195, 150, &root},   {214, 150, &root},
      {215, 150, nullptr},         {210, 52, &right},   {300, 42, &right},
      {100, 104, &laid.splits[1]}, {300, 100, nullptr}, {-5, 104, nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(split_at(laid.splits, c.x, c.y, 10), c.expected) << c.x << "," << c.y;
}

TEST(PaneGridHit, RatioFollowsThePointerWithinBounds) {
  auto laid = four_laid_panes();
  const SplitRegion& root = laid.splits[0];
  // 102 / 408 = 0.25; positions outside the bounds clamp to 0 or 1.
  EXPECT_FLOAT_EQ(ratio_at(root, 102, 0), 0.25F);
  EXPECT_FLOAT_EQ(ratio_at(root, -50, 0), 0.0F);
  EXPECT_FLOAT_EQ(ratio_at(root, 900, 0), 1.0F);
  EXPECT_FLOAT_EQ(ratio_at(laid.splits[2], 0, 104), 0.5F);
}

TEST(PaneGridHit, PaneUnderPoint) {
  auto laid = four_laid_panes();
  // Pane values start at 1, which leaves 0 free to mean no pane.
  auto value_at = [&](float x, float y) -> int {
    auto pane = pane_at(laid.panes, x, y);
    return pane ? *laid.state.get(*pane) : 0;
  };
  EXPECT_EQ(value_at(10, 10), 1);
  EXPECT_EQ(value_at(200, 100), 1);  // edges belong to the pane
  EXPECT_EQ(value_at(10, 150), 2);
  EXPECT_EQ(value_at(400, 10), 3);
  EXPECT_EQ(value_at(400, 200), 4);
  EXPECT_EQ(value_at(204, 50), 0);  // in the gap
}

}  // namespace
}  // namespace ui::pane_grid
