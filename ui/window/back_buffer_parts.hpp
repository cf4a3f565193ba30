#pragma once
// Showing parts of the window's back buffer without swapping buffers. The back buffer then keeps
// the whole last frame, so the next frame draws only what changed and the screen receives only
// that. Where the X server shares memory with the program (MIT-SHM), the parts are read back from
// the buffer into an image in shared memory and all of them sent with one round trip to the
// server; elsewhere, where the GL driver offers GLX_MESA_copy_sub_buffer (as the software
// renderers on X do), it copies them one call (and one round trip) each. Kept apart from the
// window because the X headers' names clash with the toolkit's.
#include <memory>
#include <span>

#include "ui/gl/pixel_rect.hpp"

struct GLFWwindow;

namespace ui::detail {

class BackBufferParts {
 public:
  // The way to show parts for `window`, whose context is current; none where there is none.
  static std::unique_ptr<BackBufferParts> find(GLFWwindow* window);
  virtual ~BackBufferParts() = default;

  // Copies these rectangles of the back buffer, of `width` x `height` pixels (the origin at the
  // top left, each rectangle inside it), to the screen. False when it could not: the frame is
  // then to be shown whole.
  virtual bool show(std::span<const gl::PixelRect> parts, int width, int height) = 0;
};

}  // namespace ui::detail
