#include "tests/ui/x11_input.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

Window find_window(Display* d, const std::string& title) {
  Window root, parent, *children = nullptr, found = 0;
  unsigned count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

bool focus_and_press_control(const std::string& display, const std::string& title) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return false;
  const Window target = find_window(d, title);
  if (target != 0) {
    XSetInputFocus(d, target, RevertToNone, CurrentTime);
    XEvent press{};
    press.xkey.type = KeyPress;
    press.xkey.display = d;
    press.xkey.window = target;
    press.xkey.root = DefaultRootWindow(d);
    press.xkey.same_screen = True;
    press.xkey.keycode = XKeysymToKeycode(d, XK_Control_L);
    XSendEvent(d, target, True, KeyPressMask, &press);
    XSync(d, False);
  }
  XCloseDisplay(d);
  return target != 0;
}

void drop_focus(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return;
  XSetInputFocus(d, None, RevertToNone, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
}
