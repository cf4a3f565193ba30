#pragma once
// Draws a display list with OpenGL 3.3: one program for quads (rounded corners and borders), one
// for glyphs from the atlas, one for meshes. Consecutive primitives of one kind under one clip go
// in one batch.
//
// Where the frame is kept from one draw to the next, only what changed is drawn again: the quads,
// text runs (down to their glyphs) and meshes that differ from the previous frame's, where they
// were and where they are, gathered in a few rectangles (ui/gl/damage.hpp). Each rectangle is set
// to the background and drawn with the instances of the items that reach it.
// A hardware renderer draws in a multisampled framebuffer of the backend's own, which keeps the
// frame and is copied to the window's. A software renderer draws one sample per pixel
// (ui/gl/software_renderer.hpp) straight into the window's back buffer: where the window can show
// parts of it without swapping, the back buffer keeps the frame and only the redrawn parts are
// shown, for as long as the window says it keeps it; elsewhere every frame is drawn whole.
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/display_list.hpp"
#include "ui/geometry.hpp"
#include "ui/gl/damage.hpp"

namespace ui {
namespace typeset {
class Engine;
}

namespace gl {

class Backend {
 public:
  struct Options {
    int samples = 4;  // the multisampling wanted where the renderer is hardware
    // Whether the window can show parts of its back buffer (Window::can_show_parts).
    bool window_shows_parts = false;
    // Whether the renderer is taken for a software one; by default its GL_RENDERER tells.
    std::optional<bool> software;
  };

  // Needs a current GL 3.3 context; fails with the driver's message.
  static std::expected<std::unique_ptr<Backend>, std::string> create(const Options& options);
  ~Backend();

  // Draws the base layer, then the overlay layer, on `background` where they changed, and copies
  // the result to the window's framebuffer. `scale` turns logical pixels into framebuffer pixels.
  void draw(const DisplayList& list, typeset::Engine& text, Size framebuffer, float scale,
            Color background);

  // The window's back buffer no longer holds the last frame (Window::begin_frame): where frames
  // are drawn there, the next one is drawn whole.
  void window_lost_frame();

  // The samples per pixel of the drawing (0: not multisampled).
  int samples() const;
  // Whether the frame is to be shown with Window::show_parts(redrawn()) instead of a swap.
  bool shows_parts() const;
  // What the last draw drew again; empty when nothing had changed.
  const std::vector<PixelRect>& redrawn() const;

 private:
  struct Impl;
  explicit Backend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace gl
}  // namespace ui
