#pragma once
// Draws a pane body at a size without a window and reads back its texts and rectangles.
#include <memory>
#include <string>
#include <vector>

#include "src/font.hpp"
#include "ui/testing/harness.hpp"

namespace fixture {

// A text engine with the application's embedded fonts, shared by the tests of one program.
ui::typeset::Engine& text_engine();

// Filled rectangles of a display list, in drawing order.
std::vector<ui::Quad> quads(const ui::DisplayList& list);

// A text as it lands on screen: the box its glyph advances take where its alignment and the
// translations in force put them (across), from the top of its first line to the baseline of its
// last (down, the height of its digits and capitals), and the part the clips in force leave.
struct DrawnText {
  std::string text;
  ui::Rectangle box;
  ui::Rectangle visible;
};
std::vector<DrawnText> drawn_texts(const ui::DisplayList& list, ui::Layer layer = ui::Layer::Base);

// The texts of which a part shows and a part is cut away, by a clip or by the edge of `window`:
// read as they show, they are other words or other numbers. A text shows whole or not at all.
std::vector<DrawnText> partly_shown(const std::vector<DrawnText>& texts, ui::Rectangle window);

// The rows a drop-down list draws beside its `field` (the overlay's texts) that show at all, and
// what is wrong with any of them: a row cut by a clip or the window's edge, a row outside
// `window`, a row over the field it belongs to.
struct ListRows {
  std::vector<DrawnText> shown;
  std::vector<std::string> faults;
};
ListRows list_rows_beside(const ui::DisplayList& list, ui::Rectangle field, ui::Rectangle window);

// Every primitive of both layers as a line of text, meshes with all their vertices and indices,
// numbers written exactly: two lists give the same lines exactly when they draw the same.
std::vector<std::string> drawing_of(const ui::DisplayList& list);

template <class M>
struct Drawn {
  std::unique_ptr<ui::test::Harness<M>> harness;
  const ui::DisplayList& list() const { return harness->display_list(); }
  std::vector<ui::test::FoundText> texts() const { return ui::test::texts(list()); }
  std::vector<ui::Quad> rectangles() const { return quads(list()); }
  std::vector<DrawnText> drawn() const { return drawn_texts(list()); }
};

// Draws `widget` straight into `bounds`, bypassing layout (which would bound the size).
template <class Widget>
ui::DisplayList draw_directly(const Widget& widget, ui::Rectangle bounds) {
  ui::DisplayList list;
  ui::Renderer renderer(text_engine(), list);
  const ui::Node node(ui::Size{bounds.width, bounds.height});
  widget.draw(renderer, ui::Defaults{}, ui::Layout(node, {bounds.x, bounds.y}), {-1, -1}, bounds);
  return list;
}

// Lays out and draws `view()` in a `size` window; the view is rebuilt on every rebuild().
template <class M, class View>
Drawn<M> draw(View view, ui::Size size) {
  return Drawn<M>{std::make_unique<ui::test::Harness<M>>(
      text_engine(), size, [view]() -> ui::Element<M> { return view(); })};
}

}  // namespace fixture
