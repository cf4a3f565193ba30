#pragma once
// Draws a display list with OpenGL 3.3: one program for quads (rounded corners and borders), one
// for glyphs from the atlas, one for meshes. Consecutive primitives of one kind go in one batch.
#include <expected>
#include <memory>
#include <string>

#include "ui/display_list.hpp"
#include "ui/geometry.hpp"

namespace ui {
namespace typeset {
class Engine;
}

namespace gl {

class Backend {
 public:
  // Needs a current GL 3.3 context; fails with the driver's message.
  static std::expected<std::unique_ptr<Backend>, std::string> create();
  ~Backend();

  // Clears with `background` and draws the base layer, then the overlay layer. `scale` turns
  // logical pixels into framebuffer pixels.
  void draw(const DisplayList& list, typeset::Engine& text, Size framebuffer, float scale,
            Color background);

 private:
  struct Impl;
  explicit Backend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace gl
}  // namespace ui
