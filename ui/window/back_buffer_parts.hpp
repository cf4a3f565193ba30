#pragma once
// Showing parts of the window's back buffer without swapping buffers, where the GL driver offers
// it (GLX_MESA_copy_sub_buffer, which the software renderers on X have). The back buffer then
// keeps the whole last frame, so the next frame draws only what changed and the screen receives
// only that. Kept apart from the window because the X headers' names clash with the toolkit's.
#include <memory>

struct GLFWwindow;

namespace ui::detail {

class BackBufferParts {
 public:
  // The copy for `window`, whose context is current; none when the driver does not offer it.
  static std::unique_ptr<BackBufferParts> find(GLFWwindow* window);
  virtual ~BackBufferParts() = default;

  // Copies a rectangle of the back buffer to the screen; `x` and `y` count from the bottom left,
  // as GL's do.
  virtual void show(int x, int y, int width, int height) = 0;
};

}  // namespace ui::detail
