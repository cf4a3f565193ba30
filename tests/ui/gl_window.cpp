/*
 * Brings up a display server, opens a window of a fixed size on it, and reads the drawn pixels
 * back for tests to compare. The server moves into the result along with the window, so the
 * display lasts while the window is held.
 */
#include "tests/ui/gl_window.hpp"

#include <epoxy/gl.h>
#include <stdlib.h>

namespace test_support {

std::expected<GlWindow, std::string> GlWindow::open(ui::Size size, const std::string& title) {
  auto server = Xvfb::start(400, 300);
  if (!server) return std::unexpected(server.error());
  // Must come before the window is created, which finds its display through this variable; it
  // stays set for the whole process.
  setenv("DISPLAY", server->display().c_str(), 1);
  ui::WindowSettings settings;
  settings.size = size;
  settings.resizable = false;
  auto window = ui::Window::create(settings, title, ui::Mode::Windowed);
  if (!window) return std::unexpected(window.error().message);
  // The pixel read takes its dimensions from this size.
  if ((*window)->framebuffer_size() != size)
    return std::unexpected("the framebuffer has another size");
  return GlWindow(std::move(*server), std::move(*window), size);
}

std::vector<std::uint8_t> GlWindow::pixels() const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size_.width * size_.height) * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(size_.width), static_cast<GLsizei>(size_.height), GL_RGBA,
               GL_UNSIGNED_BYTE, out.data());
  return out;
}

}  // namespace test_support
