/*
 * Replaces one string property of the root window, which outlives the short connection opened here
 * to set it.
 */
#include "tests/e2e/x_resources.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool set_x_resources(const std::string& display, const std::string& resources) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const Atom property = XInternAtom(d, "RESOURCE_MANAGER", False);
  XChangeProperty(d, DefaultRootWindow(d), property, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  // Waits until the server has handled the change, before true is returned.
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}
