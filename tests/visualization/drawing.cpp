/*
 * Turns a display list, the flat sequence of primitives left by a draw, into values a test can
 * compare: quads, texts with their boxes on screen, or one line of text per primitive. The text
 * reader walks a layer in order with a stack of clips and a stack of translations, so where a text
 * lands depends on the pushes before it. The checks for cut texts and for the rows of a list work
 * on its result. Texts are measured by the shared engine that the header's draw functions also lay
 * out with, so boxes and layout agree.
 */
#include "tests/visualization/drawing.hpp"

#include <cstdio>
#include <stdexcept>

#include "ui/testing/harness.hpp"
#include "ui/typeset/engine.hpp"

namespace fixture {

// Built on the first call and then kept. If a font fails to register, the exception leaves the
// static uninitialised and the next call tries again.
ui::typeset::Engine& text_engine() {
  static std::unique_ptr<ui::typeset::Engine> engine = [] {
    auto e = std::make_unique<ui::typeset::Engine>();
    for (const EmbeddedFont& font : embedded_fonts())
      if (!e->register_font(font.font.name, font.bytes))
        throw std::runtime_error("font not loaded");
    return e;
  }();
  return *engine;
}

// Bounds are copied as recorded: unlike in drawn_texts(), translations and clips are not applied.
std::vector<ui::Quad> quads(const ui::DisplayList& list) {
  std::vector<ui::Quad> out;
  for (const auto& p : list.layer(ui::Layer::Base))
    if (const auto* q = std::get_if<ui::Quad>(&p)) out.push_back(*q);
  return out;
}

std::vector<DrawnText> drawn_texts(const ui::DisplayList& list, ui::Layer layer) {
  ui::typeset::Engine& engine = text_engine();
  std::vector<DrawnText> out;
  // Both stacks start with an entry that the pops below leave in place, so back() stays valid even
  // after an unmatched pop.
  std::vector<ui::Rectangle> clips{{-1e9f, -1e9f, 2e9f, 2e9f}};  // nothing cut yet
  std::vector<ui::Vector> offsets{{0, 0}};
  for (const auto& p : list.layer(layer)) {
    if (const auto* clip = std::get_if<ui::PushClip>(&p)) {
      // A clip is moved by the translation in force when it is pushed and cut to the clip around
      // it. The stack thus holds screen coordinates, and a later translation does not shift it.
      clips.push_back(clips.back().intersection(clip->bounds.translate(offsets.back())));
    } else if (std::holds_alternative<ui::PopClip>(p)) {
      if (clips.size() > 1) clips.pop_back();
    } else if (const auto* move = std::get_if<ui::PushTranslate>(&p)) {
      offsets.push_back(offsets.back() + move->offset);
    } else if (std::holds_alternative<ui::PopTranslate>(p)) {
      if (offsets.size() > 1) offsets.pop_back();
    } else if (const auto* run = std::get_if<ui::TextRun>(&p)) {
      const std::string_view content = list.text(*run);
      const ui::Rectangle bounds = run->bounds.translate(offsets.back());
      // A run that does not wrap gets no width limit, so its box can be wider than its bounds and
      // a clip can be seen to cut it.
      auto block =
          engine.layout(content, run->font, run->size, run->wrap ? bounds.width : ui::kUnbounded);
      // Without lines there is no first or last line to measure, and size() - 1 below would wrap
      // around.
      if (block->lines.empty()) continue;
      float left = ui::kUnbounded, right = -ui::kUnbounded;
      for (std::size_t i = 0; i < block->lines.size(); ++i) {
        const ui::Point origin =
            ui::typeset::line_origin(*block, i, bounds, run->horizontal, run->vertical);
        left = std::min(left, origin.x);
        right = std::max(right, origin.x + block->lines[i].width);
      }
      // A line's origin lies on its baseline, so the ascent leads up to the top. With an ascent of
      // 10 and baselines at 30 and 45 the box runs from 20 to 45.
      const float top =
          ui::typeset::line_origin(*block, 0, bounds, run->horizontal, run->vertical).y -
          block->ascent;
      const float baseline = ui::typeset::line_origin(*block, block->lines.size() - 1, bounds,
                                                      run->horizontal, run->vertical)
                                 .y;
      const ui::Rectangle box{left, top, right - left, baseline - top};
      out.push_back({std::string(content), box, box.intersection(clips.back())});
    }
  }
  return out;
}

namespace {

// Floats in hexadecimal, which writes every bit.
class Line {
 public:
  Line& operator<<(const char* text) {
    out_ += text;
    return *this;
  }
  Line& operator<<(std::string_view text) {
    out_ += text;
    return *this;
  }
  Line& operator<<(double value) {
    // The longest double in this form takes 25 characters with its leading space, so 40 are
    // enough.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, " %a", value);
    out_ += buffer;
    return *this;
  }
  // Callers cast to this type: a bool or a 32-bit integer converts equally well to double, and the
  // call would be ambiguous.
  Line& operator<<(std::uint64_t value) { return *this << " " << std::to_string(value); }
  Line& operator<<(const ui::Rectangle& r) { return *this << r.x << r.y << r.width << r.height; }
  Line& operator<<(const ui::Color& c) { return *this << c.r << c.g << c.b << c.a; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

std::string line_of(const ui::DisplayList& list, const ui::Primitive& primitive) {
  Line line;
  if (const auto* q = std::get_if<ui::Quad>(&primitive)) {
    line << "quad" << q->bounds << q->background << q->border_radius << q->border_width
         << q->border_color;
  } else if (const auto* t = std::get_if<ui::TextRun>(&primitive)) {
    line << "text \"" << list.text(*t) << "\"" << t->bounds << t->color << t->size
         << std::uint64_t{t->font} << std::uint64_t(t->horizontal) << std::uint64_t(t->vertical)
         << std::uint64_t{t->wrap};
  } else if (const auto* m = std::get_if<ui::Mesh>(&primitive)) {
    line << "mesh";
    if (m->data) {
      for (const ui::MeshVertex& v : m->data->vertices) line << v.x << v.y << v.color;
      line << " /";
      for (std::uint32_t i : m->data->indices) line << std::uint64_t{i};
    }
  } else if (const auto* c = std::get_if<ui::PushClip>(&primitive)) {
    line << "clip" << c->bounds;
  } else if (std::holds_alternative<ui::PopClip>(primitive)) {
    line << "end clip";
  } else if (const auto* t = std::get_if<ui::PushTranslate>(&primitive)) {
    line << "translate" << t->offset.x << t->offset.y;
  } else {
    // Whatever matched no branch above ends up here, so a new kind of primitive needs its own
    // branch.
    line << "end translate";
  }
  return line.take();
}

}  // namespace

std::vector<std::string> drawing_of(const ui::DisplayList& list) {
  std::vector<std::string> out;
  for (const ui::Layer layer : {ui::Layer::Base, ui::Layer::Overlay}) {
    // The heading is written even for an empty layer, so a primitive that moves to the other layer
    // changes the result.
    out.push_back(layer == ui::Layer::Base ? "base layer" : "overlay layer");
    for (const ui::Primitive& p : list.layer(layer)) out.push_back(line_of(list, p));
  }
  return out;
}

std::vector<DrawnText> partly_shown(const std::vector<DrawnText>& texts, ui::Rectangle window) {
  constexpr float kLeeway = 0.5f;  // half a pixel: rounding, never a glyph
  std::vector<DrawnText> out;
  for (const DrawnText& t : texts) {
    const ui::Rectangle seen = t.visible.intersection(window);
    // A sliver within the leeway in either direction counts as absent. Of a text 40 wide, 0.3
    // showing is absent, 39.6 is whole and 20 is reported.
    const bool absent = !(seen.width > kLeeway && seen.height > kLeeway);
    const bool whole = seen.width >= t.box.width - kLeeway && seen.height >= t.box.height - kLeeway;
    if (!absent && !whole) out.push_back(t);
  }
  return out;
}

ListRows list_rows_beside(const ui::DisplayList& list, ui::Rectangle field, ui::Rectangle window) {
  ListRows out;
  const auto rows = drawn_texts(list, ui::Layer::Overlay);
  // Cuts are collected first, so they precede the other faults, and one row can appear under
  // several faults.
  for (const DrawnText& cut : partly_shown(rows, window)) out.faults.push_back(cut.text + ": cut");
  for (const DrawnText& row : rows) {
    // A row with no height left, such as one scrolled out of its list, is neither shown nor at
    // fault.
    if (row.visible.height <= 0) continue;
    out.shown.push_back(row);
    if (!ui::test::lies_within(row.visible, window))
      out.faults.push_back(row.text + ": outside the window");
    if (row.visible.intersection(field).height > 0)
      out.faults.push_back(row.text + ": over its field");
  }
  return out;
}

}  // namespace fixture
