#pragma once
// The window shell on GLFW: one window with a GL 3.3 core context, its input translated into
// toolkit events in logical pixels (framebuffer pixels divided by the OS content scale).
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/event.hpp"
#include "ui/geometry.hpp"
#include "ui/gl/pixel_rect.hpp"
#include "ui/widget.hpp"

namespace ui {

enum class Mode { Windowed, Fullscreen };

// Why the program could not start: the run time, the window, or the graphics set-up.
struct StartError {
  enum class Kind { Runtime, Window, Graphics };
  Kind kind;
  std::string message;
};

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::span<const std::byte> rgba;  // rows top to bottom, straight alpha
};

struct WindowSettings {
  Size size{1024, 768};
  std::optional<Size> min_size;
  std::optional<Size> max_size;
  bool resizable = true;
  bool decorations = true;
  std::optional<WindowIcon> icon;
};

class Window {
 public:
  static std::expected<std::unique_ptr<Window>, StartError> create(const WindowSettings& settings,
                                                                   std::string_view title,
                                                                   Mode mode);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void set_title(std::string_view title);
  void set_mode(Mode mode);
  void set_cursor(MouseInteraction interaction);

  float content_scale() const;
  Size logical_size() const;
  Size framebuffer_size() const;

  // Waits for input, a wake-up or the time-out (none: wait as long as it takes), then returns
  // the events that arrived, in order.
  std::vector<Event> wait(std::optional<std::chrono::milliseconds> timeout);
  void swap_buffers();
  // Whether show_parts works here: the driver shows parts of the back buffer and leaves it as it
  // is (see ui/window/back_buffer_parts.hpp).
  bool can_show_parts() const;
  // Instead of a swap: shows these parts of the back buffer (framebuffer pixels, the origin at the
  // top left), which keeps the whole frame for the next one to draw on.
  void show_parts(std::span<const gl::PixelRect> parts);
  Clipboard& clipboard();

  // Wakes a waiting window from any thread.
  static void wake();

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
