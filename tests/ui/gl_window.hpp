#pragma once
// A window of the tests' own on a private X server, for tests that draw with the GL backend and
// read back what it drew. The window's GL context stays current on the calling thread.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/xvfb.hpp"
#include "ui/window/window.hpp"

namespace test_support {

class GlWindow {
 public:
  // Starts the X server and opens a window of `size` (not resizable) titled `title`; a reason
  // where either fails or the window's framebuffer has another size.
  static std::expected<GlWindow, std::string> open(ui::Size size, const std::string& title);

  ui::Window& window() { return *window_; }

  // The back buffer's pixels, RGBA rows bottom up.
  std::vector<std::uint8_t> pixels() const;

 private:
  GlWindow(Xvfb server, std::unique_ptr<ui::Window> window, ui::Size size)
      : server_(std::move(server)), window_(std::move(window)), size_(size) {}

  Xvfb server_;
  std::unique_ptr<ui::Window> window_;
  ui::Size size_;
};

}  // namespace test_support
