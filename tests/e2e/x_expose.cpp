#include "tests/e2e/x_expose.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

bool pass_window_over(const std::string& display, int x, int y, int width, int height) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XSetWindowAttributes attributes{};
  // Unmanaged, so that it shows at once where it is put; a colour no screen of the program has.
  attributes.override_redirect = True;
  attributes.background_pixel = 0xff00ff;
  const ::Window cover = XCreateWindow(
      d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(d, cover);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XDestroyWindow(d, cover);
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}
