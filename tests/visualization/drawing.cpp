#include "tests/visualization/drawing.hpp"

#include <stdexcept>

#include "ui/typeset/engine.hpp"

namespace fixture {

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

std::vector<ui::Quad> quads(const ui::DisplayList& list) {
  std::vector<ui::Quad> out;
  for (const auto& p : list.layer(ui::Layer::Base))
    if (const auto* q = std::get_if<ui::Quad>(&p)) out.push_back(*q);
  return out;
}

std::vector<DrawnText> drawn_texts(const ui::DisplayList& list) {
  ui::typeset::Engine& engine = text_engine();
  std::vector<DrawnText> out;
  std::vector<ui::Rectangle> clips{{-1e9f, -1e9f, 2e9f, 2e9f}};  // nothing cut yet
  for (const auto& p : list.layer(ui::Layer::Base)) {
    if (const auto* clip = std::get_if<ui::PushClip>(&p)) {
      clips.push_back(clips.back().intersection(clip->bounds));
    } else if (std::holds_alternative<ui::PopClip>(p)) {
      if (clips.size() > 1) clips.pop_back();
    } else if (const auto* run = std::get_if<ui::TextRun>(&p)) {
      const std::string_view content = list.text(*run);
      auto block = engine.layout(content, run->font, run->size, ui::kUnbounded);
      const ui::Point origin =
          ui::typeset::line_origin(*block, 0, run->bounds, run->horizontal, run->vertical);
      const float width = block->lines.empty() ? 0 : block->lines[0].width;
      // Across, where the glyphs go; down, the band the text was given (a table row).
      const ui::Rectangle box{origin.x, run->bounds.y, width, run->bounds.height};
      out.push_back({std::string(content), box, box.intersection(clips.back())});
    }
  }
  return out;
}

}  // namespace fixture
