// The custom-widget interface with an overlay: drawn above the view, given events first, and
// hiding the cursor from what lies beneath it.
#include <gtest/gtest.h>

#include "tests/ui/fonts.hpp"
#include "ui/testing/harness.hpp"
#include "ui/widget/button.hpp"
#include "ui/widget/flex.hpp"
#include "ui/widget/text.hpp"

namespace {

using namespace ui;

// Picked comes from the menu and Base from the button beneath, so the message alone tells which of
// the two took a click.
enum class OverlayMsg { Picked, Base };

class Menu final : public OverlayWidget<OverlayMsg> {
 public:
  // The menu ignores the space offered and takes its corner from the position given: 100 x 60 at
  // (0, 20), just below the opener, covers y 20 to 80.
  Node layout(Renderer&, Size, Point position) override {
    Node n(Size{100, 60});
    n.move_to(position);
    return n;
  }
  MouseInteraction draw(Renderer& r, const Defaults&, Layout layout, Point cursor) override {
    r.fill_quad({layout.bounds(), Color::WHITE});
    r.fill_text({"Option", layout.bounds()});
    return layout.bounds().contains(cursor) ? MouseInteraction::Pointer : MouseInteraction::Idle;
  }
  Status on_event(const Event& e, Layout layout, Point cursor, Renderer&, Clipboard&,
                  Shell<OverlayMsg>& shell) override {
    const auto* m = std::get_if<mouse::Event>(&e);
    // The press is tested against the cursor passed in. Capturing it keeps the button beneath from
    // reacting to the same press.
    if (m && std::holds_alternative<mouse::ButtonPressed>(*m) && layout.bounds().contains(cursor)) {
      shell.publish(OverlayMsg::Picked);
      return Status::Captured;
    }
    return Status::Ignored;
  }
};

// A fixed-size custom widget that opens its menu below itself.
class Opener final : public Widget<OverlayMsg> {
 public:
  explicit Opener(bool open) : open_(open) {}
  Length width() const override { return Length(100); }
  Length height() const override { return Length(20); }
  Node layout(Renderer&, const Limits&) override { return Node(Size{100, 20}); }
  MouseInteraction draw(Renderer& r, const Defaults&, Layout l, Point, const Rectangle&) override {
    r.fill_quad({l.bounds(), Color::BLACK});
    return MouseInteraction::Idle;
  }
  // The value is the same with the menu open or closed, since the opener's own size does not
  // depend on it.
  void hash_layout(Hasher& h) const override { h.write(std::uint16_t{100}); }
  std::optional<OverlayElement<OverlayMsg>> overlay(Layout l) override {
    if (!open_) return std::nullopt;
    return OverlayElement<OverlayMsg>(Point{l.bounds().x, l.bounds().bottom()},
                                      std::make_unique<Menu>());
  }

 private:
  bool open_;
};

TEST(Overlay, DrawnAboveAndServedFirst) {
  auto engine = test_fonts::make_engine();
  ButtonState state;
  bool open = true;
  // The view function captures open and state by reference, so a rebuild sees their current
  // values.
  test::Harness<OverlayMsg> h(*engine, {400, 300}, [&] {
    return Element<OverlayMsg>(column<OverlayMsg>(
        {Element<OverlayMsg>(Opener(open)),
         button<OverlayMsg>(state, text("Beneath")).on_press(OverlayMsg::Base)}));
  });
  auto overlay = test::texts(h.display_list(), Layer::Overlay);
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ(overlay[0].text, "Option");

  // The button lies under the menu: the press goes to the menu only.
  Point under = h.find_button("Beneath")->bounds.center();
  // Guards the test itself: the menu ends at y 80, so a button centre below that would miss the
  // menu and the click would prove nothing about the overlay.
  ASSERT_LT(under.y, 80);
  EXPECT_EQ(h.click(under), std::vector<OverlayMsg>{OverlayMsg::Picked});
  EXPECT_FALSE(state.is_pressed);
  EXPECT_EQ(h.interaction(), MouseInteraction::Pointer);

  open = false;
  // Changing open does nothing to the view already built; the menu goes away only once the view
  // function runs again.
  h.rebuild();
  EXPECT_TRUE(test::texts(h.display_list(), Layer::Overlay).empty());
  EXPECT_EQ(h.click(under), std::vector<OverlayMsg>{OverlayMsg::Base});
}

TEST(Overlay, MappedWithItsWidget) {
  auto engine = test_fonts::make_engine();
  test::Harness<int> h(*engine, {400, 300}, [&] {
    return Element<OverlayMsg>(Opener(true)).map([](OverlayMsg m) {
      return m == OverlayMsg::Picked ? 1 : 2;
    });
  });
  // The point lies below the opener (y 0 to 20) and inside its menu (y 20 to 80), so the 1 shows
  // that map also converts messages published by the overlay.
  EXPECT_EQ(h.click({50, 40}), std::vector<int>{1});
}

// Geometry from outside data (NaN, infinite, negative) never reaches the display list.
TEST(DisplayList, SkipsBadGeometry) {
  auto engine = test_fonts::make_engine();
  DisplayList list;
  Renderer r(*engine, list);
  // One bad coordinate or size is enough for a quad to be dropped whole.
  r.fill_quad({{NAN, 0, 10, 10}, Color::WHITE});
  r.fill_quad({{0, 0, -5, 10}, Color::WHITE});
  r.fill_quad({{0, 0, INFINITY, 10}, Color::WHITE});
  r.fill_text({"x", {NAN, 0, 10, 10}});
  r.fill_text({"x", {0, 0, 10, 10}, Color::WHITE, NAN});
  r.fill_text({"", {0, 0, 10, 10}});
  r.draw_mesh(nullptr);
  EXPECT_EQ(list.size(), 0u);
  r.fill_quad({{0, 0, 10, 10}, Color::WHITE});
  // Unlike a quad, text at a finite position is kept when its width is NaN or its height negative;
  // the width is stored as 0.
  r.fill_text({"ok", {0, 0, NAN, -1}});
  ASSERT_EQ(list.size(), 2u);
  // Index 1, because the valid quad was recorded first.
  const auto& run = std::get<TextRun>(list.layer(Layer::Base)[1]);
  EXPECT_EQ(list.text(run), "ok");
  EXPECT_EQ(run.bounds.width, 0);
}

}  // namespace
