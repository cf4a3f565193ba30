/*
 * Checks the app's own widgets through a test harness that lays out a widget in a window of a
 * given size, sends it events and gives back its layout, drawing, description and published
 * messages. The logo and the status dot are judged by the shapes they draw. The panel and the clip
 * hold other widgets, so they are tested around a probe that publishes its name on each event,
 * which makes the list of messages show who was reached and in what order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "src/theme/palette.hpp"
#include "src/widget/clip.hpp"
#include "src/widget/logo.hpp"
#include "src/widget/panel.hpp"
#include "src/widget/status_dot.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/space.hpp"

namespace {

using ui::Color;
using ui::Rectangle;

// Collects the filled rectangles of the base layer in drawing order and passes over anything else
// in it.
std::vector<ui::Quad> quads(const ui::DisplayList& list) {
  std::vector<ui::Quad> out;
  for (const auto& p : list.layer(ui::Layer::Base))
    if (auto* q = std::get_if<ui::Quad>(&p)) out.push_back(*q);
  return out;
}

// Holds the text engine that each harness is given, and the default palette.
class WidgetTest : public ::testing::Test {
 protected:
  ui::typeset::Engine engine;
  Palette palette = Palette::from_theme(Theme::defaults());
};

TEST_F(WidgetTest, LogoSizesIgnoreTheLimits) {
  struct Row {
    std::uint16_t unit, long_bar, short_bar;
    ui::Size size;
  };
  // The size is 13 units by 9: with unit 8 that is 104 by 72, and with unit 3 it is 39 by 27. The
  // first window below is smaller than any of these and must not shrink the logo.
  const Row rows[] = {{8, 48, 40, {104, 72}}, {3, 18, 15, {39, 27}}, {2, 12, 10, {26, 18}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.unit);
    widget::Logo logo{palette[11], palette[14], row.unit, row.long_bar, row.short_bar};
    for (ui::Size window : {ui::Size{10, 10}, ui::Size{2000, 1500}}) {
      ui::test::Harness<int> h(engine, window, [&] { return ui::Element<int>(logo); });
      EXPECT_EQ(h.layout().size(), row.size);
    }
  }
}

TEST_F(WidgetTest, LogoDrawsFiveBarsInTwoColours) {
  widget::Logo logo{palette[11], palette[14], 8, 48, 40};
  ui::test::Harness<int> h(engine, {500, 500}, [&] { return ui::Element<int>(logo); });
  auto bars = quads(h.display_list());
  ASSERT_EQ(bars.size(), 5u);
  // Bars are one unit high with one unit between them, so they start every 16 pixels. The first
  // two take the second colour and the other three the first.
  const Rectangle expected[] = {
      {40, 0, 48, 8}, {24, 16, 40, 8}, {8, 32, 48, 8}, {24, 48, 40, 8}, {40, 64, 48, 8}};
  const Color colours[] = {palette[14], palette[14], palette[11], palette[11], palette[11]};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bars[i].bounds, expected[i]);
    EXPECT_EQ(bars[i].background, colours[i]);
    EXPECT_EQ(bars[i].border_radius, 4.0f);
    EXPECT_EQ(bars[i].border_width, 0.0f);
  }
  widget::Logo small{palette[11], palette[14], 3, 18, 15};
  ui::test::Harness<int> s(engine, {500, 500}, [&] { return ui::Element<int>(small); });
  // The radius is half the unit rounded down: 3 gives 1, where 8 gave 4.
  EXPECT_EQ(quads(s.display_list()).front().border_radius, 1.0f);
}

// The number given is the radius: 3 makes a square of side 6, and a corner radius of half the side
// turns it into a circle.
TEST_F(WidgetTest, StatusDotIsARoundSquare) {
  widget::StatusDot dot{palette[11], 3};
  ui::test::Harness<int> h(engine, {1000, 1000}, [&] { return ui::Element<int>(dot); });
  EXPECT_EQ(h.layout().size(), (ui::Size{6, 6}));
  auto drawn = quads(h.display_list());
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].bounds, (Rectangle{0, 0, 6, 6}));
  EXPECT_EQ(drawn[0].border_radius, 3.0f);
  EXPECT_EQ(drawn[0].background, palette[11]);
  EXPECT_EQ(h.tree().kind, "status_dot");
}

// A box of a given size that publishes its name for every event it receives.
class Probe final : public ui::Widget<std::string> {
 public:
  Probe(std::string name, ui::Length width, ui::Length height)
      : name_(std::move(name)), width_(width), height_(height) {}
  ui::Length width() const override { return width_; }
  ui::Length height() const override { return height_; }
  // It has no content of its own, so its size comes from the two lengths and the limits alone.
  ui::Node layout(ui::Renderer&, const ui::Limits& limits) override {
    return ui::Node(limits.width(width_).height(height_).resolve({0, 0}));
  }
  ui::MouseInteraction draw(ui::Renderer&, const ui::Defaults&, ui::Layout, ui::Point,
                            const Rectangle&) override {
    return ui::MouseInteraction::Idle;
  }
  // Only the name enters the hash, so probes that differ just in size hash alike.
  void hash_layout(ui::Hasher& h) const override { h.write(std::string_view(name_)); }
  void describe(ui::Description& out, ui::Layout layout) const override {
    out.kind = "probe";
    out.text = name_;
    out.bounds = layout.bounds();
  }
  ui::Status on_event(const ui::Event&, ui::Layout, ui::Point, ui::Renderer&, ui::Clipboard&,
                      ui::Shell<std::string>& shell) override {
    // Publishing before returning Ignored records the event without claiming it, so the probe does
    // not itself mark an event as handled.
    shell.publish(name_);
    return ui::Status::Ignored;
  }

 private:
  std::string name_;
  ui::Length width_, height_;
};

// Builds panels from a grid that fills its room and an optional side 300 wide, with a spacing of
// 8.
class PanelTest : public WidgetTest {
 protected:
  ui::Element<std::string> grid() const {
    return Probe("grid", ui::Length::Fill, ui::Length::Fill);
  }
  ui::Element<std::string> side() const { return Probe("side", 300, ui::Length::Fill); }
  // A new element is built on each call, because the harness asks a function for its widget.
  ui::Element<std::string> make(bool with_side) const {
    using Opt = std::optional<ui::Element<std::string>>;
    return widget::panel(grid(), with_side ? Opt(side()) : Opt(), 8);
  }
};

TEST_F(PanelTest, SideTakesItsWidthAndTheGridTheRest) {
  ui::test::Harness<std::string> h(engine, {1000, 600}, [&] { return make(true); });
  const ui::Node& root = h.layout();
  ASSERT_EQ(root.children.size(), 2u);
  // The grid gets 1000 - 300 - 8 = 692, and the side starts after the gap at 700.
  EXPECT_EQ(root.children[0].bounds, (Rectangle{0, 0, 692, 600}));
  EXPECT_EQ(root.children[1].bounds, (Rectangle{700, 0, 300, 600}));
  EXPECT_EQ(root.size(), (ui::Size{1000, 600}));
}

TEST_F(PanelTest, WithoutSideTheGridFillsThePanel) {
  ui::test::Harness<std::string> h(engine, {1000, 600}, [&] { return make(false); });
  EXPECT_EQ(h.layout().size(), (ui::Size{1000, 600}));
  // The description is the grid's own: the panel adds no level above it here.
  EXPECT_EQ(h.tree().text, "grid");
}

TEST_F(PanelTest, PressesOutsideTheGridReachOnlyTheSide) {
  struct Row {
    const char* name;
    ui::Point at;
    std::vector<std::string> press;
  };
  // The grid ends at 692 and the side begins at 700. A point exactly on the grid's edge still
  // counts as inside, and 696 lies in the gap. The side hears of a press wherever it lands, and
  // before the grid does.
  const Row rows[] = {
      {"inside the grid", {100, 100}, {"side", "grid"}},
      {"on the grid's right edge", {692, 100}, {"side", "grid"}},
      {"in the gap", {696, 100}, {"side"}},
      {"on the side", {800, 100}, {"side"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui::test::Harness<std::string> h(engine, {1000, 600}, [&] { return make(true); });
    h.move_cursor(row.at);
    // A right press shows that the filter is not limited to the left button.
    EXPECT_EQ(h.send(ui::mouse::Event{ui::mouse::ButtonPressed{ui::MouseButton::Right}}),
              row.press);
    // Everything but a press reaches both, the side first, wherever the cursor is.
    const std::vector<std::string> both{"side", "grid"};
    EXPECT_EQ(h.send(ui::mouse::Event{ui::mouse::ButtonReleased{ui::MouseButton::Left}}), both);
    EXPECT_EQ(h.send(ui::mouse::Event{ui::mouse::WheelScrolled{}}), both);
    EXPECT_EQ(h.send(ui::keyboard::Event{ui::keyboard::CharacterReceived{U'a'}}), both);
  }
}

TEST_F(PanelTest, WithoutSidePressesOutsideTheGridAreDropped) {
  // A grid narrower than the window: a press beside it reaches nobody.
  ui::test::Harness<std::string> h(engine, {1000, 600}, [&] {
    using Opt = std::optional<ui::Element<std::string>>;
    return ui::Element<std::string>(
        widget::panel(ui::Element<std::string>(Probe("grid", 200, 200)), Opt(), 8));
  });
  // Two messages, as the harness moves the cursor before it presses and the move reaches the grid
  // as well.
  EXPECT_EQ(h.press({100, 100}), std::vector<std::string>({"grid", "grid"}));
  EXPECT_TRUE(h.press({500, 500}).size() == 1u);  // the cursor move only
}

// Equal parts built anew must hash the same, while a change of spacing or the loss of the side
// must change the hash.
TEST_F(PanelTest, LayoutHashCoversSpacingAndSide) {
  auto hash = [](ui::Element<std::string> e) {
    ui::Hasher h;
    e->hash_layout(h);
    return h.finish();
  };
  using Opt = std::optional<ui::Element<std::string>>;
  auto base = hash(widget::panel(grid(), Opt(side()), 8));
  EXPECT_EQ(base, hash(widget::panel(grid(), Opt(side()), 8)));
  EXPECT_NE(base, hash(widget::panel(grid(), Opt(side()), 9)));
  EXPECT_NE(base, hash(widget::panel(grid(), Opt(), 8)));
}

// A clip costs the renderer a batch: only a content larger than its room is drawn inside one.
TEST_F(WidgetTest, ClipCutsOnlyAContentLargerThanItsRoom) {
  struct Row {
    const char* name;
    ui::Size window;
    std::vector<Rectangle> clips;
  };
  // The content is 200 by 40. The clip takes the smaller of content and room on each axis, so a
  // window 50 wide gives 50 by 40 and one 30 high gives 200 by 30.
  const Row rows[] = {{"fits", {400, 100}, {}},
                      {"too narrow", {50, 100}, {{0, 0, 50, 40}}},
                      {"too low", {400, 30}, {{0, 0, 200, 30}}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui::test::Harness<int> h(engine, row.window, [] {
      return ui::Element<int>(widget::Clip<int>(ui::Space(ui::Length(200), ui::Length(40))));
    });
    std::vector<Rectangle> clips;
    for (const auto& p : h.display_list().layer(ui::Layer::Base))
      if (const auto* clip = std::get_if<ui::PushClip>(&p)) clips.push_back(clip->bounds);
    EXPECT_EQ(clips, row.clips);
  }
}

// The wrapper must not show: the description and size are those of the probe inside, and a key
// event reaches it exactly once.
TEST_F(WidgetTest, ClipLeavesItsContentsEventsAndDescriptionAlone) {
  ui::test::Harness<std::string> h(engine, {100, 100}, [] {
    return ui::Element<std::string>(widget::Clip<std::string>(Probe("inner", 50, 50)));
  });
  EXPECT_EQ(h.tree().kind, "probe");
  EXPECT_EQ(h.layout().size(), (ui::Size{50, 50}));
  EXPECT_EQ(h.send(ui::keyboard::Event{ui::keyboard::CharacterReceived{U'a'}}),
            std::vector<std::string>{"inner"});
}

}  // namespace
