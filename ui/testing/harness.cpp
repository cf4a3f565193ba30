/*
 * Turns a drawn or described view into plain values a test can compare. Queries on a description
 * walk the tree depth first and append to one output handed down the recursion, so results come
 * parent before child. Queries on a display list copy out its text runs, and the geometry helpers
 * lay those runs out again to find where their lines fall.
 */
#include "ui/testing/harness.hpp"

#include <algorithm>

namespace ui::test {
namespace {

void collect_texts(const Description& d, std::string& out) {
  if (d.kind == "text" || d.kind == "text_input") {
    // The separator needs text on both sides, so "Save", "" and "all" give "Save all" with a
    // single space.
    if (!out.empty() && !d.text.empty()) out += ' ';
    out += d.text;
  }
  for (const auto& c : d.children) collect_texts(c, out);
}

void collect_buttons(const Description& d, std::vector<FoundButton>& out) {
  // The label is gathered from the button's whole subtree; the walk then goes on into it, so a
  // nested button is listed too.
  if (d.kind == "button") out.push_back({text_of(d), d.enabled, d.bounds});
  for (const auto& c : d.children) collect_buttons(c, out);
}

void collect_secrets(const Description& d, std::vector<bool>& out) {
  if (d.kind == "text_input") out.push_back(d.secret);
  for (const auto& c : d.children) collect_secrets(c, out);
}

}  // namespace

std::vector<FoundText> texts(const DisplayList& list, Layer layer) {
  std::vector<FoundText> out;
  for (const auto& p : list.layer(layer)) {
    if (const auto* run = std::get_if<TextRun>(&p)) {
      // The text is copied, so the result stays usable after the list is cleared for a rebuild.
      out.push_back({std::string(list.text(*run)), run->bounds, run->color, run->size, run->font,
                     run->horizontal, run->vertical, run->wrap});
    }
  }
  return out;
}

std::vector<FoundButton> buttons(const Description& tree) {
  std::vector<FoundButton> out;
  collect_buttons(tree, out);
  return out;
}

std::vector<bool> holds_secret(const Description& tree) {
  std::vector<bool> out;
  collect_secrets(tree, out);
  return out;
}

std::string text_of(const Description& tree) {
  std::string out;
  collect_texts(tree, out);
  return out;
}

Rectangle drawn_extent(typeset::Engine& engine, const FoundText& text) {
  const float width = text.wrap ? text.bounds.width : kUnbounded;
  const auto block = engine.layout(text.text, text.font, text.size, width);
  std::optional<Rectangle> extent;
  for (std::size_t i = 0; i < block->lines.size(); ++i) {
    const Point origin =
        typeset::line_origin(*block, i, text.bounds, text.horizontal, text.vertical);
    // The origin sits on the baseline, so the ascent is taken off to reach the line's top.
    const Rectangle line{origin.x, origin.y - block->ascent, block->lines[i].width,
                         block->line_height};
    // The first line seeds the extent; starting from an empty rectangle would stretch it to the
    // zero point.
    if (!extent) {
      extent = line;
      continue;
    }
    const float left = std::min(extent->x, line.x), top = std::min(extent->y, line.y);
    extent = Rectangle{left, top, std::max(extent->right(), line.right()) - left,
                       std::max(extent->bottom(), line.bottom()) - top};
  }
  return extent.value_or(Rectangle::from(text.bounds.position(), {}));
}

float widest_word(typeset::Engine& engine, const FoundText& text) {
  float widest = 0;
  std::string_view rest = text.text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
    widest = std::max(widest,
                      engine.measure(rest.substr(0, end), text.font, text.size, kUnbounded).width);
    // The last word has no separator after it, so the step is capped at what remains.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return widest;
}

bool lies_within(const Rectangle& inner, const Rectangle& outer) {
  constexpr float kRounding = 0.01f;
  return inner.x >= outer.x - kRounding && inner.y >= outer.y - kRounding &&
         inner.right() <= outer.right() + kRounding && inner.bottom() <= outer.bottom() + kRounding;
}

}  // namespace ui::test
