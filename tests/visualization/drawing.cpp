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

std::vector<DrawnText> drawn_texts(const ui::DisplayList& list, ui::Layer layer) {
  ui::typeset::Engine& engine = text_engine();
  std::vector<DrawnText> out;
  std::vector<ui::Rectangle> clips{{-1e9f, -1e9f, 2e9f, 2e9f}};  // nothing cut yet
  std::vector<ui::Vector> offsets{{0, 0}};
  for (const auto& p : list.layer(layer)) {
    if (const auto* clip = std::get_if<ui::PushClip>(&p)) {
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
      auto block =
          engine.layout(content, run->font, run->size, run->wrap ? bounds.width : ui::kUnbounded);
      if (block->lines.empty()) continue;
      float left = ui::kUnbounded, right = -ui::kUnbounded;
      for (std::size_t i = 0; i < block->lines.size(); ++i) {
        const ui::Point origin =
            ui::typeset::line_origin(*block, i, bounds, run->horizontal, run->vertical);
        left = std::min(left, origin.x);
        right = std::max(right, origin.x + block->lines[i].width);
      }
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

std::vector<DrawnText> partly_shown(const std::vector<DrawnText>& texts, ui::Rectangle window) {
  constexpr float kLeeway = 0.5f;  // half a pixel: rounding, never a glyph
  std::vector<DrawnText> out;
  for (const DrawnText& t : texts) {
    const ui::Rectangle seen = t.visible.intersection(window);
    const bool absent = !(seen.width > kLeeway && seen.height > kLeeway);
    const bool whole = seen.width >= t.box.width - kLeeway && seen.height >= t.box.height - kLeeway;
    if (!absent && !whole) out.push_back(t);
  }
  return out;
}

}  // namespace fixture
