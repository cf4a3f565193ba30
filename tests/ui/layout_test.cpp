/*
 * Checks the sizes and positions that rows, columns, containers, spaces and texts get from the
 * layout pass. Most tests build a small widget tree, lay it out under a maximum size and compare
 * the resulting node tree with sums worked out by hand. The last one goes through the harness
 * instead, since inherited colour shows only in what is drawn. Text is measured with the test
 * fonts, so the text checks compare sizes with each other or with a bound, not with exact glyph
 * widths.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/fonts.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/space.hpp"
#include "ui/widget/text.hpp"

namespace {

using namespace ui;
// The widgets are templates over a message type; layout sends none, so an empty one will do.
struct LayoutMsg {};

class LayoutTest : public ::testing::Test {
 protected:
  std::unique_ptr<typeset::Engine> engine = test_fonts::make_engine();

  // The minimum is zero, so a root that shrinks ends up at its content's size and only a filling
  // one reaches `size`. The display list is there because the renderer needs one, and is dropped
  // afterwards.
  Node lay_out(Element<LayoutMsg> root, Size size) {
    DisplayList list;
    Renderer renderer(*engine, list);
    return root->layout(renderer, Limits({0, 0}, size));
  }
  // Follows child indices down from the root: {1, 0} is the first child of the second child, and
  // an empty path is the root itself.
  Rectangle absolute(const Node& root, std::initializer_list<std::size_t> path) {
    Layout l(root);
    for (auto i : path) l = l.child(i);
    return l.bounds();
  }
};

// A Shrink column holding a Fill x Fill page and a Fill-wide label container fills the window:
// the page is centred, the label sits at the bottom right.
TEST_F(LayoutTest, VersionLabelFillsTheWindow) {
  auto page = container<LayoutMsg>(Space(80, 40))
                  .width(Length::Fill)
                  .height(Length::Fill)
                  .center_x()
                  .center_y();
  auto label = container<LayoutMsg>(text("v0.2.2").size(12))
                   .width(Length::Fill)
                   .align_x(Alignment::End)
                   .padding(5);
  // The column has no width or height of its own; it reaches 1024 by 768 only because its children
  // fill.
  Node root = lay_out(column<LayoutMsg>({page, label}), {1024, 768});

  EXPECT_EQ(root.size(), (Size{1024, 768}));
  Rectangle page_box = absolute(root, {0});
  Rectangle content = absolute(root, {0, 0});
  Rectangle label_box = absolute(root, {1});
  Rectangle label_text = absolute(root, {1, 0});
  EXPECT_EQ(page_box.width, 1024);
  EXPECT_FLOAT_EQ(page_box.height + label_box.height, 768);
  EXPECT_FLOAT_EQ(content.center().x, 512);
  // The page is the first child and starts at the top, so half its height is also its middle in
  // the window.
  EXPECT_FLOAT_EQ(content.center().y, page_box.height / 2);
  EXPECT_FLOAT_EQ(label_box.bottom(), 768);
  EXPECT_FLOAT_EQ(label_text.right(), 1024 - 5);
}

// In unbounded room, as a scrolling column has, the Fill children share what the column must take
// at least: a page centred in it sits in the middle of that height, or starts at the top when it
// is taller. Without a minimum the page keeps its own height.
TEST_F(LayoutTest, FillChildrenOfAnUnboundedColumnShareItsMinimum) {
  struct Row {
    const char* name;
    float least, content;
    float page_height, content_top;
  };
  // With a minimum of 300 the 20 high space leaves 280 for the page, and content of 40 starts at
  // (280 - 40) / 2 = 120. Content of 400 exceeds 280, so the page grows to 400 and the column to
  // 420.
  const Row rows[] = {{"room to centre", 300, 40, 280, 120},
                      {"content taller than the minimum", 300, 400, 400, 0},
                      {"no minimum", 0, 40, 40, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto page = container<LayoutMsg>(Space(80, row.content))
                    .width(Length::Fill)
                    .height(Length::Fill)
                    .center_y();
    DisplayList list;
    Renderer renderer(*engine, list);
    auto root = column<LayoutMsg>({page, Space(10, 20)});
    // Called directly because this case needs a minimum height and an unbounded maximum, which
    // lay_out cannot pass.
    const Node node = root.layout(renderer, Limits({0, row.least}, {200, kUnbounded}));
    EXPECT_FLOAT_EQ(node.size().height, row.page_height + 20);
    EXPECT_FLOAT_EQ(absolute(node, {0}).height, row.page_height);
    EXPECT_FLOAT_EQ(absolute(node, {0, 0}).y, row.content_top);
  }
}

struct FlexCase {
  const char* name;
  Length a, b, c;
  float width;
  float expect_a, expect_b, expect_c;
};

// Fixed and Shrink children first; Fill children share the rest by portion.
TEST_F(LayoutTest, RowSharesRemainingSpaceByPortion) {
  // Of 500, a fixed 100 leaves 400: halves give 200 each, portions 1:3 give 100 and 300. In the
  // overflow row the fixed 400 goes first, the later fixed 200 is cut to the 100 left, and the
  // fill between them gets 0, although it comes earlier in the row.
  const FlexCase cases[] = {
      {"two fills share equally", Length(100), Length::Fill, Length::Fill, 500, 100, 200, 200},
      {"portions 1:3", Length(100), Length::FillPortion(1), Length::FillPortion(3), 500, 100, 100,
       300},
      {"fill takes what fixed and shrink leave", Length::Fill, Length(50), Length::Shrink, 300, 250,
       50, 0},
      {"overflow: fill gets nothing", Length(400), Length::Fill, Length(200), 500, 400, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node root = lay_out(
        row<LayoutMsg>({Space(c.a, 10), Space(c.b, 10), Space(c.c, 10)}).width(Length::Fill),
        {c.width, 100});
    EXPECT_FLOAT_EQ(root.children[0].bounds.width, c.expect_a);
    EXPECT_FLOAT_EQ(root.children[1].bounds.width, c.expect_b);
    EXPECT_FLOAT_EQ(root.children[2].bounds.width, c.expect_c);
  }
}

TEST_F(LayoutTest, ColumnSpacingPaddingAndCrossAlignment) {
  struct AlignCase {
    const char* name;
    Alignment align;
    float x;
  };
  // The wider child makes the inner width 100, so the 20 wide one has 80 to spare: centring moves
  // it by 40, end alignment by 80, both after the padding of 10.
  const AlignCase cases[] = {{"start", Alignment::Start, 10},
                             {"center", Alignment::Center, 10 + 40},
                             {"end", Alignment::End, 10 + 80}};
  for (auto [name, align, x] : cases) {
    SCOPED_TRACE(name);
    auto col = column<LayoutMsg>({Space(100, 20), Space(20, 30)})
                   .spacing(7)
                   .padding(10)
                   .align_items(align);
    Node root = lay_out(col, {800, 600});
    // Width is 100 plus padding on two sides; height is 20 + 7 + 30 plus the same 20.
    EXPECT_EQ(root.size(), (Size{120, 77}));
    EXPECT_FLOAT_EQ(root.children[0].bounds.x, 10);
    EXPECT_FLOAT_EQ(root.children[1].bounds.x, x);
    EXPECT_FLOAT_EQ(root.children[1].bounds.y, 10 + 20 + 7);
  }
}

TEST_F(LayoutTest, FillerPushesLastChildToTheRight) {
  Node root =
      lay_out(row<LayoutMsg>({Space(30, 10), Space::with_width(Length::Fill), Space(40, 10)})
                  .width(Length::Fill),
              {400, 100});
  // The filler takes 400 - 30 - 40 = 330, which brings the last child's right edge to the row's
  // end.
  EXPECT_FLOAT_EQ(root.children[2].bounds.right(), 400);
}

TEST_F(LayoutTest, MaxWidthAndContainerPadding) {
  Node root =
      lay_out(container<LayoutMsg>(column<LayoutMsg>({Space(Length::Fill, 10)}).max_width(300))
                  .width(Length::Fill)
                  .padding(20)
                  .center_x(),
              {1000, 500});
  EXPECT_FLOAT_EQ(root.size().width, 1000);
  EXPECT_FLOAT_EQ(absolute(root, {0}).width, 300);
  // Padding of 20 on both sides leaves 960; the column stops at 300 though its child fills, and
  // half of the remaining 660 puts it at 350.
  EXPECT_FLOAT_EQ(absolute(root, {0}).x, 20 + (960 - 300) / 2.0f);
}

TEST_F(LayoutTest, TextMeasuresWithTheFontAndWraps) {
  Node one = lay_out(text("Sign in"), {1000, 1000});
  Node bigger = lay_out(text("Sign in").size(32), {1000, 1000});
  EXPECT_GT(one.size().width, 30);
  // Twice the width holds as long as text given no size is set at 16.
  EXPECT_NEAR(bigger.size().width, 2 * one.size().width, 0.01);
  Node wrapped =
      lay_out(column<LayoutMsg>({text("alpha beta gamma delta")}).width(80), {1000, 1000});
  EXPECT_LE(wrapped.children[0].size().width, 80);
  // More than two line heights means the text broke into at least three lines.
  EXPECT_GT(wrapped.children[0].size().height, 2 * one.size().height);
}

// Outside data reaches sizes: nothing may crash or go NaN.
TEST_F(LayoutTest, BadSizesNeverBreakLayout) {
  const float bad[] = {0, -5, NAN, INFINITY};
  // The same bad value serves as space, text size, spacing, padding and limit at once, so the
  // cases also cover their sums and differences.
  for (float v : bad) {
    SCOPED_TRACE(v);
    Node root =
        lay_out(column<LayoutMsg>({Space(v, v), text("x").size(v), text("")}).spacing(v).padding(v),
                {v, v});
    // Only NaN fails here; an infinite or zero size passes.
    EXPECT_FALSE(std::isnan(root.size().width));
    EXPECT_FALSE(std::isnan(root.size().height));
  }
}

TEST_F(LayoutTest, TextColourIsInheritedFromTheContainer) {
  struct Sheet {
    ContainerStyle style() const { return {Color{1, 0, 0, 1}, std::nullopt}; }
  };
  // The style sits on the outer container, so the red has to reach the first text through the
  // column between them, while the second text's own colour wins over it.
  test::Harness<LayoutMsg> h(*engine, {200, 100}, [] {
    return Element<LayoutMsg>(
        container<LayoutMsg>(column<LayoutMsg>({text("plain"), text("blue").color({0, 0, 1, 1})}))
            .style(Sheet{}));
  });
  EXPECT_EQ(h.find_text("plain")->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(h.find_text("blue")->color, (Color{0, 0, 1, 1}));
}

}  // namespace
