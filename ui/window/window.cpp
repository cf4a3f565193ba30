/*
 * Runs one GLFW window with its GL context and turns GLFW's callbacks into toolkit events.
 * Creation initialises GLFW, opens the window, installs the callbacks and only then applies the
 * asked mode. The callbacks find their state through the window's user pointer and append to a
 * single queue, which wait() pumps and hands over whole. Finished frames reach the screen by a
 * swap or, where the driver allows it, by copying changed parts of the back buffer; the size
 * recorded at the last swap decides whether such a copy may be made.
 */
#include "ui/window/window.hpp"

#include <epoxy/gl.h>
// GLFW after epoxy so that it does not include a GL header of its own.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "ui/window/back_buffer_parts.hpp"
#include "ui/window/initial_size.hpp"
#include "ui/window/modifier_keys.hpp"

namespace ui {
namespace {

// GLFW reports an error on the thread that caused it, so each thread keeps its own last code and
// text for create() to read.
thread_local int last_error_code = 0;
thread_local std::string last_error_text;

void on_error(int code, const char* text) {
  last_error_code = code;
  last_error_text = text ? text : "unknown error";
}

// Counts on A to Z and Key0 to Key9 being consecutive in KeyCode: 'c' and 'C' both give A + 2.
// Other characters give Unknown.
KeyCode letter_or_digit(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
  if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
  if (c >= '0' && c <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Key0) + (c - '0'));
  return KeyCode::Unknown;
}

// One key a line reads as the table it is.
// clang-format off
KeyCode translate_key(int key, int scancode) {
  // Letters follow the active keyboard layout, so shortcuts match the printed keys.
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) {
    // The name is UTF-8 and may be null. Only a one-byte name is looked up: on a French layout the
    // key at the Q position is named "a" and gives A, while a Cyrillic letter takes two bytes and
    // falls through to the position below.
    if (const char* name = glfwGetKeyName(key, scancode); name && name[0] && !name[1]) {
      KeyCode k = letter_or_digit(name[0]);
      if (k != KeyCode::Unknown && k >= KeyCode::A) return k;
    }
    // Without a usable name the key counts as the letter at its place on a US keyboard.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - GLFW_KEY_A));
  }
  // Digits, unlike letters, go by position, so the top row gives digits even on layouts that need
  // Shift for them. This range and the two after it rely on consecutive values on both sides.
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Key0) + (key - GLFW_KEY_0));
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - GLFW_KEY_F1));
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Numpad0) + (key - GLFW_KEY_KP_0));
  switch (key) {
    case GLFW_KEY_ESCAPE: return KeyCode::Escape;
    case GLFW_KEY_ENTER: return KeyCode::Enter;
    case GLFW_KEY_KP_ENTER: return KeyCode::NumpadEnter;
    case GLFW_KEY_TAB: return KeyCode::Tab;
    case GLFW_KEY_SPACE: return KeyCode::Space;
    case GLFW_KEY_BACKSPACE: return KeyCode::Backspace;
    case GLFW_KEY_DELETE: return KeyCode::Delete;
    case GLFW_KEY_INSERT: return KeyCode::Insert;
    case GLFW_KEY_HOME: return KeyCode::Home;
    case GLFW_KEY_END: return KeyCode::End;
    case GLFW_KEY_PAGE_UP: return KeyCode::PageUp;
    case GLFW_KEY_PAGE_DOWN: return KeyCode::PageDown;
    case GLFW_KEY_LEFT: return KeyCode::Left;
    case GLFW_KEY_RIGHT: return KeyCode::Right;
    case GLFW_KEY_UP: return KeyCode::Up;
    case GLFW_KEY_DOWN: return KeyCode::Down;
    case GLFW_KEY_EQUAL: return KeyCode::Equals;
    case GLFW_KEY_MINUS: return KeyCode::Minus;
    case GLFW_KEY_COMMA: return KeyCode::Comma;
    case GLFW_KEY_PERIOD: return KeyCode::Period;
    case GLFW_KEY_SLASH: return KeyCode::Slash;
    case GLFW_KEY_SEMICOLON: return KeyCode::Semicolon;
    case GLFW_KEY_APOSTROPHE: return KeyCode::Apostrophe;
    case GLFW_KEY_BACKSLASH: return KeyCode::Backslash;
    case GLFW_KEY_LEFT_BRACKET: return KeyCode::LeftBracket;
    case GLFW_KEY_RIGHT_BRACKET: return KeyCode::RightBracket;
    case GLFW_KEY_GRAVE_ACCENT: return KeyCode::Grave;
    case GLFW_KEY_KP_ADD: return KeyCode::NumpadAdd;
    case GLFW_KEY_KP_SUBTRACT: return KeyCode::NumpadSubtract;
    case GLFW_KEY_KP_MULTIPLY: return KeyCode::NumpadMultiply;
    case GLFW_KEY_KP_DIVIDE: return KeyCode::NumpadDivide;
    case GLFW_KEY_KP_DECIMAL: return KeyCode::NumpadDecimal;
    case GLFW_KEY_LEFT_SHIFT: return KeyCode::LShift;
    case GLFW_KEY_RIGHT_SHIFT: return KeyCode::RShift;
    case GLFW_KEY_LEFT_CONTROL: return KeyCode::LControl;
    case GLFW_KEY_RIGHT_CONTROL: return KeyCode::RControl;
    case GLFW_KEY_LEFT_ALT: return KeyCode::LAlt;
    case GLFW_KEY_RIGHT_ALT: return KeyCode::RAlt;
    case GLFW_KEY_LEFT_SUPER: return KeyCode::LLogo;
    case GLFW_KEY_RIGHT_SUPER: return KeyCode::RLogo;
    // Keys not listed, F13 for instance, still produce press and release events, with Unknown as
    // their code.
    default: return KeyCode::Unknown;
  }
}
// clang-format on

Modifiers translate_mods(int mods) {
  // The values fill Modifiers by position: shift, control, alt, super. Bits for the lock keys are
  // ignored.
  return {(mods & GLFW_MOD_SHIFT) != 0, (mods & GLFW_MOD_CONTROL) != 0, (mods & GLFW_MOD_ALT) != 0,
          (mods & GLFW_MOD_SUPER) != 0};
}

// Borrows the window, so it can be used only while the Impl that owns both is alive.
class GlfwClipboard final : public Clipboard {
 public:
  explicit GlfwClipboard(GLFWwindow* w) : window_(w) {}
  std::optional<std::string> read() override {
    const char* text = glfwGetClipboardString(window_);
    // Null means that the clipboard is empty or holds nothing GLFW can give as text. The returned
    // string belongs to GLFW and lasts only until a later clipboard call, hence the copy.
    if (!text) return std::nullopt;
    return std::string(text);
  }
  void write(std::string_view text) override {
    // A string_view need not end in a zero byte, which GLFW's C interface relies on.
    std::string copy(text);
    glfwSetClipboardString(window_, copy.c_str());
  }

 private:
  GLFWwindow* window_;
};

}  // namespace

struct Window::Impl {
  GLFWwindow* window = nullptr;
  // Filled by the callbacks in the order GLFW runs them, and emptied by wait().
  std::vector<Event> events;
  // Indexed by the value of MouseInteraction. An entry is null when its cursor could not be
  // created.
  std::array<GLFWcursor*, 9> cursors{};
  // Starts at Idle to match a new window's default cursor, so asking for Idle first does nothing.
  MouseInteraction cursor_shown = MouseInteraction::Idle;
  Mode mode = Mode::Windowed;
  // Position and size from before full screen, in GLFW's screen coordinates. They are read only on
  // the way back, by which time set_mode has stored them.
  int windowed_x = 0, windowed_y = 0, windowed_w = 0, windowed_h = 0;
  ModifierKeys modifier_keys;
  std::unique_ptr<GlfwClipboard> clipboard;
  // Null where the back buffer cannot be shown in parts; show_parts then swaps.
  std::unique_ptr<detail::BackBufferParts> parts;
  bool showing_parts = false;  // frames reach the screen through `parts`, not swaps
  // The size of the frame last shown. The driver's back buffer follows a new window size only
  // once a frame is drawn at it: a copy of parts of it at the new size would ask for pixels it
  // does not have, which the X server refuses and the program dies of.
  int shown_width = 0;
  int shown_height = 0;

  bool shown_at(int width, int height) const {
    return width == shown_width && height == shown_height;
  }

  // Cursors and window go before glfwTerminate, which ends GLFW for the whole process: only one
  // Window can live at a time. The null check on the window serves a create() that failed
  // half-way.
  ~Impl() {
    for (auto* c : cursors)
      if (c) glfwDestroyCursor(c);
    if (window) glfwDestroyWindow(window);
    glfwTerminate();
  }

  float scale() const {
    float x = 1, y = 1;
    glfwGetWindowContentScale(window, &x, &y);
    // Callers divide by this, so zero, negative or non-finite values become 1. The horizontal
    // scale stands for both axes.
    return std::isfinite(x) && x > 0 ? x : 1.0f;
  }
  // Window coordinates to logical pixels.
  Point logical(double x, double y) const {
    int ww = 1, wh = 1, fw = 1, fh = 1;
    glfwGetWindowSize(window, &ww, &wh);
    glfwGetFramebufferSize(window, &fw, &fh);
    // Cursor positions come in screen coordinates, which are not pixels on every platform. With a
    // window 800 wide, a framebuffer 1600 wide and scale 2, x = 100 becomes 100 * 2 / 2 = 100;
    // where both are 1600 wide, it becomes 100 * 1 / 2 = 50. The start values and the test for
    // zero keep the ratio defined when a size is missing.
    float ratio = ww > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1.0f;
    float s = scale();
    return {static_cast<float>(x) * ratio / s, static_cast<float>(y) * ratio / s};
  }

  // Adds a ModifiersChanged event only when the tracker reports a change. Callers queue the key's
  // own event first, so the application sees the key and then the new modifier state.
  void track_modifier(KeyCode key, bool down) {
    if (auto changed = modifier_keys.key(key, down))
      events.push_back(keyboard::Event{keyboard::ModifiersChanged{*changed}});
  }

  static Impl& of(GLFWwindow* w) { return *static_cast<Impl*>(glfwGetWindowUserPointer(w)); }

  void install_callbacks() {
    // Must be set before any callback can run, since of() dereferences it unchecked. The address
    // stays good when the unique_ptr is moved into the Window, as the Impl itself does not move.
    glfwSetWindowUserPointer(window, this);
    glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int scancode, int action, int mods) {
      auto& self = of(w);
      KeyCode code = translate_key(key, scancode);
      Modifiers m = translate_mods(mods);
      if (action == GLFW_RELEASE) {
        self.events.push_back(keyboard::Event{keyboard::KeyReleased{code, m}});
        self.track_modifier(code, false);
      } else {
        // A held key's repeats count as presses.
        self.events.push_back(keyboard::Event{keyboard::KeyPressed{code, m}});
        if (action == GLFW_PRESS) self.track_modifier(code, true);
      }
    });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int c) {
      of(w).events.push_back(
          keyboard::Event{keyboard::CharacterReceived{static_cast<char32_t>(c)}});
    });
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
      auto& self = of(w);
      self.events.push_back(mouse::Event{mouse::CursorMoved{self.logical(x, y)}});
    });
    glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) {
      of(w).events.push_back(entered ? mouse::Event{mouse::CursorEntered{}}
                                     : mouse::Event{mouse::CursorLeft{}});
    });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
      MouseButton b = button == GLFW_MOUSE_BUTTON_LEFT     ? MouseButton::Left
                      : button == GLFW_MOUSE_BUTTON_RIGHT  ? MouseButton::Right
                      : button == GLFW_MOUSE_BUTTON_MIDDLE ? MouseButton::Middle
                                                           : MouseButton::Other;
      // The raw number goes along so that buttons reported as Other can be told apart: GLFW's
      // fourth button arrives as Other with 3.
      auto n = static_cast<std::uint8_t>(button);
      of(w).events.push_back(action == GLFW_PRESS ? mouse::Event{mouse::ButtonPressed{b, n}}
                                                  : mouse::Event{mouse::ButtonReleased{b, n}});
    });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double x, double y) {
      of(w).events.push_back(mouse::Event{mouse::WheelScrolled{
          {mouse::ScrollDelta::Unit::Lines, static_cast<float>(x), static_cast<float>(y)}}});
    });
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int width, int height) {
      auto& self = of(w);
      float s = self.scale();
      // Rounded to whole logical pixels: 1000 framebuffer pixels at scale 1.5 are reported as 667.
      // The scale is read anew each time, as the window may have moved to another monitor.
      self.events.push_back(window::Event{window::Resized{
          static_cast<std::uint32_t>(std::lround(static_cast<float>(std::max(0, width)) / s)),
          static_cast<std::uint32_t>(std::lround(static_cast<float>(std::max(0, height)) / s))}});
    });
    glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
      // Releases of keys held while the focus goes elsewhere never reach this window.
      auto& self = of(w);
      if (focused == GLFW_FALSE)
        if (auto changed = self.modifier_keys.focus_lost())
          self.events.push_back(keyboard::Event{keyboard::ModifiersChanged{*changed}});
    });
    glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) {
      // The screen lost what it showed of the window; the back buffer still holds the frame.
      auto& self = of(w);
      if (!self.showing_parts) return;
      int width = 0, height = 0;
      glfwGetFramebufferSize(w, &width, &height);
      // At another size a frame drawn at that size follows, shown whole.
      if (width > 0 && height > 0 && self.shown_at(width, height))
        self.parts->show(0, 0, width, height);
    });
    glfwSetWindowCloseCallback(window, [](GLFWwindow* w) {
      // The runner decides when to close: it lets the application finish its work first.
      glfwSetWindowShouldClose(w, GLFW_FALSE);
      of(w).events.push_back(window::Event{window::CloseRequested{}});
    });
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Window::~Window() = default;

std::expected<std::unique_ptr<Window>, StartError> Window::create(const WindowSettings& settings,
                                                                  std::string_view title,
                                                                  Mode mode) {
  glfwSetErrorCallback(on_error);
  // Keeps an error left by an earlier attempt on this thread from deciding the kind of failure
  // reported below.
  last_error_code = 0;
  if (!glfwInit()) return std::unexpected(StartError{StartError::Kind::Window, last_error_text});
  // Made only once GLFW is running: from here on, its destructor undoes glfwInit on every way out,
  // including a failed window creation.
  auto impl = std::make_unique<Impl>();
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  // macOS gives a core profile context only when it is forward-compatible.
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  // The window's own framebuffer only receives finished frames: the drawing, multisampled where
  // the renderer affords it, happens in the backend's framebuffer. It uses neither depth nor
  // stencil (clips are scissor rectangles), so the window asks for none of them either.
  glfwWindowHint(GLFW_SAMPLES, 0);
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_RESIZABLE, settings.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DECORATED, settings.decorations ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);

  // A stored size may be absurd (zero, huge): keep it between the minimum and the work area.
  // The window system scales the size asked for by the monitor's content scale (see the hint
  // above), so the work area bounds the scaled size.
  std::optional<Size> work_area;
  // Without a primary monitor the scale stays 1 and no work area bounds the size.
  float monitor_scale = 1;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
    int x, y, w = 0, h = 0;
    glfwGetMonitorWorkarea(monitor, &x, &y, &w, &h);
    if (w > 0 && h > 0) work_area = Size{static_cast<float>(w), static_cast<float>(h)};
    float scale_y = 1;
    glfwGetMonitorContentScale(monitor, &monitor_scale, &scale_y);
    // Both sides must fit: the larger scale bounds them.
    monitor_scale = std::max(monitor_scale, scale_y);
  }
  // At scale 2 the default 1024 by 768 can become 2048 by 1536 pixels, too wide for a work area of
  // 1920, which is why the scale is passed with the bounds. A missing minimum counts as 1 by 1,
  // since GLFW refuses a window of zero size.
  const Size size = initial_window_size(settings.size, settings.min_size.value_or(Size{1, 1}),
                                        work_area, monitor_scale);
  std::string title_text(title);
  impl->window = glfwCreateWindow(static_cast<int>(size.width), static_cast<int>(size.height),
                                  title_text.c_str(), nullptr, nullptr);
  if (!impl->window) {
    // These codes say that the driver cannot give the context or pixel format asked for; any other
    // failure is put down to the window system. The text is copied into the result before impl is
    // destroyed and GLFW shut down.
    bool graphics = last_error_code == GLFW_VERSION_UNAVAILABLE ||
                    last_error_code == GLFW_API_UNAVAILABLE ||
                    last_error_code == GLFW_FORMAT_UNAVAILABLE;
    return std::unexpected(StartError{
        graphics ? StartError::Kind::Graphics : StartError::Kind::Window, last_error_text});
  }
  // The swap interval applies to the current context, so this comes first. The context stays
  // current on the calling thread.
  glfwMakeContextCurrent(impl->window);
  glfwSwapInterval(1);
  // Picks one side of an optional size, with fractions cut off. An absent limit leaves both of its
  // sides free.
  auto limit = [](std::optional<Size> s, bool w) {
    return s ? static_cast<int>(w ? s->width : s->height) : GLFW_DONT_CARE;
  };
  glfwSetWindowSizeLimits(impl->window, limit(settings.min_size, true),
                          limit(settings.min_size, false), limit(settings.max_size, true),
                          limit(settings.max_size, false));
  // GLFW reads width * height * 4 bytes, so a 32 by 32 icon needs 4096. An icon with fewer is
  // skipped and the window keeps its default one. The cast comes before the multiplication so that
  // it is not done in int.
  if (settings.icon && settings.icon->width > 0 && settings.icon->height > 0 &&
      settings.icon->rgba.size() >=
          static_cast<std::size_t>(settings.icon->width) * settings.icon->height * 4) {
    // GLFWimage wants a mutable pointer, but GLFW only reads the pixels and copies them before the
    // call returns.
    GLFWimage image{
        settings.icon->width, settings.icon->height,
        reinterpret_cast<unsigned char*>(const_cast<std::byte*>(settings.icon->rgba.data()))};
    glfwSetWindowIcon(impl->window, 1, &image);
  }
  // The order must follow the enumerators of MouseInteraction, because set_cursor uses their
  // values as indexes. A new enumerator needs an entry here and a larger array.
  constexpr int shapes[] = {GLFW_ARROW_CURSOR, GLFW_HAND_CURSOR,      GLFW_HAND_CURSOR,
                            GLFW_IBEAM_CURSOR, GLFW_CROSSHAIR_CURSOR, GLFW_ARROW_CURSOR,
                            GLFW_HAND_CURSOR,  GLFW_HRESIZE_CURSOR,   GLFW_VRESIZE_CURSOR};
  for (std::size_t i = 0; i < impl->cursors.size(); ++i)
    impl->cursors[i] = glfwCreateStandardCursor(shapes[i]);
  impl->clipboard = std::make_unique<GlfwClipboard>(impl->window);
  impl->parts = detail::BackBufferParts::find(impl->window);
  impl->install_callbacks();
  // The constructor is private, so std::make_unique cannot reach it.
  auto window = std::unique_ptr<Window>(new Window(std::move(impl)));
  // Comes after the callbacks are installed, so that a size change caused by going full screen is
  // queued as an event.
  window->set_mode(mode);
  return window;
}

void Window::set_title(std::string_view title) {
  std::string t(title);
  glfwSetWindowTitle(impl_->window, t.c_str());
}

void Window::set_mode(Mode mode) {
  // Besides saving work, this keeps a second request for full screen from overwriting the saved
  // windowed geometry with the full-screen one.
  if (mode == impl_->mode) return;
  GLFWwindow* w = impl_->window;
  if (mode == Mode::Fullscreen) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* video = monitor ? glfwGetVideoMode(monitor) : nullptr;
    // The mode stays as it was, so a later call can try again.
    if (!video) return;
    glfwGetWindowPos(w, &impl_->windowed_x, &impl_->windowed_y);
    glfwGetWindowSize(w, &impl_->windowed_w, &impl_->windowed_h);
    // Asking for the video mode the monitor already has avoids a change of resolution.
    glfwSetWindowMonitor(w, monitor, 0, 0, video->width, video->height, video->refreshRate);
  } else {
    // A saved size of zero would be refused, hence at least 1 by 1.
    glfwSetWindowMonitor(w, nullptr, impl_->windowed_x, impl_->windowed_y,
                         std::max(1, impl_->windowed_w), std::max(1, impl_->windowed_h),
                         GLFW_DONT_CARE);
  }
  impl_->mode = mode;
}

void Window::set_cursor(MouseInteraction interaction) {
  if (interaction == impl_->cursor_shown) return;
  impl_->cursor_shown = interaction;
  // A null cursor makes GLFW show the default arrow.
  glfwSetCursor(impl_->window, impl_->cursors[static_cast<std::size_t>(interaction)]);
}

float Window::content_scale() const { return impl_->scale(); }

Size Window::framebuffer_size() const {
  int w = 0, h = 0;
  glfwGetFramebufferSize(impl_->window, &w, &h);
  return {static_cast<float>(std::max(0, w)), static_cast<float>(std::max(0, h))};
}

// Not rounded, unlike the Resized event: 1000 pixels at scale 1.5 give 666.67 here.
Size Window::logical_size() const {
  Size fb = framebuffer_size();
  float s = content_scale();
  return {fb.width / s, fb.height / s};
}

std::vector<Event> Window::wait(std::optional<std::chrono::milliseconds> timeout) {
  // GLFW may run callbacks inside other calls, a mode change for example. Events queued that way
  // must not sit behind a blocking wait, so the other branch only polls for more.
  if (impl_->events.empty()) {
    if (timeout)
      glfwWaitEventsTimeout(static_cast<double>(timeout->count()) / 1000.0);
    else
      glfwWaitEvents();
  } else {
    glfwPollEvents();
  }
  // Leaves an empty queue behind. The result is itself empty after a time-out or a bare wake-up.
  return std::exchange(impl_->events, {});
}

void Window::swap_buffers() {
  impl_->showing_parts = false;
  // Records the size this frame is shown at; show_parts copies only while the framebuffer still
  // has it.
  glfwGetFramebufferSize(impl_->window, &impl_->shown_width, &impl_->shown_height);
  glfwSwapBuffers(impl_->window);
}

bool Window::can_show_parts() const { return impl_->parts != nullptr; }

void Window::show_parts(std::span<const gl::PixelRect> parts) {
  if (!impl_->parts) return swap_buffers();
  int width = 0, height = 0;
  glfwGetFramebufferSize(impl_->window, &width, &height);
  // The first frame at a new size is shown whole, which also lets the driver take up that size.
  if (!impl_->shown_at(width, height)) return swap_buffers();
  impl_->showing_parts = true;
  const gl::PixelRect whole{0, 0, width, height};
  for (const gl::PixelRect& part : parts) {
    // Parts reaching past the edge are clipped, and those wholly outside are dropped. GL counts
    // rows from the bottom: in a framebuffer 600 high, a part from y = 10 to 60 is shown at 600 -
    // 60 = 540.
    const gl::PixelRect p = part.intersection(whole);
    if (!p.empty()) impl_->parts->show(p.x, height - p.bottom(), p.width, p.height);
  }
}
Clipboard& Window::clipboard() { return *impl_->clipboard; }
void Window::wake() { glfwPostEmptyEvent(); }

}  // namespace ui
