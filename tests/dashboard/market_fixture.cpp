#include "tests/dashboard/market_fixture.hpp"

#include <memory>
#include <stdexcept>

#include "src/font.hpp"

namespace dashboard::testing {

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

}  // namespace dashboard::testing
