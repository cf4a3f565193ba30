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

}  // namespace fixture
