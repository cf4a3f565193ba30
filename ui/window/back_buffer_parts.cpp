#include "ui/window/back_buffer_parts.hpp"

#include <epoxy/glx.h>
// GLFW after epoxy so that it does not include a GL header of its own.
#include <GLFW/glfw3.h>

// GLFW's native access for X11 and GLX (glfw3native.h would also want the XRandR headers).
extern "C" {
GLFWAPI Display* glfwGetX11Display(void);
GLFWAPI GLXWindow glfwGetGLXWindow(GLFWwindow* window);
}

namespace ui::detail {
namespace {

class GlxCopy final : public BackBufferParts {
 public:
  GlxCopy(Display* display, GLXDrawable drawable) : display_(display), drawable_(drawable) {}
  void show(int x, int y, int width, int height) override {
    glXCopySubBufferMESA(display_, drawable_, x, y, width, height);
  }

 private:
  Display* display_;
  GLXDrawable drawable_;
};

}  // namespace

std::unique_ptr<BackBufferParts> BackBufferParts::find(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  if (display == nullptr || !glfwExtensionSupported("GLX_MESA_copy_sub_buffer")) return nullptr;
  const GLXDrawable drawable = glfwGetGLXWindow(window);
  if (drawable == 0) return nullptr;
  return std::make_unique<GlxCopy>(display, drawable);
}

}  // namespace ui::detail
