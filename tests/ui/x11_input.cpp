/*
 * Acts on a window as a separate X client. Each public function opens its own connection, does its
 * work, waits with XSync until the server has processed it and closes the connection, so no state
 * is kept between calls.
 */
#include "tests/ui/x11_input.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Returns the first direct child of the root with exactly this title, or 0 when there is none. It
// looks once and does not wait, so the window must already exist.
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

// Sends `target` a press of the key `keysym`, as the X server would deliver it.
void send_key_press(Display* d, Window target, KeySym keysym) {
  // Fields not set here stay zero, so the event claims no held modifiers. No release follows it.
  XEvent press{};
  press.xkey.type = KeyPress;
  press.xkey.display = d;
  press.xkey.window = target;
  press.xkey.root = DefaultRootWindow(d);
  press.xkey.same_screen = True;
  press.xkey.keycode = XKeysymToKeycode(d, keysym);
  XSendEvent(d, target, True, KeyPressMask, &press);
}

}  // namespace

bool focus_and_press_control(const std::string& display, const std::string& title) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return false;
  const Window target = find_window(d, title);
  if (target != 0) {
    // The focus moves before the key is sent. X requires the window to be viewable here and raises
    // an error otherwise.
    XSetInputFocus(d, target, RevertToNone, CurrentTime);
    send_key_press(d, target, XK_Control_L);
    XSync(d, False);
  }
  XCloseDisplay(d);
  return target != 0;
}

void drop_focus(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return;
  // With the focus on None the server discards keyboard input until a new focus is set.
  XSetInputFocus(d, None, RevertToNone, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
}

bool send_key_and_moves(const std::string& display, const std::string& title,
                        const std::string& key, const std::vector<std::pair<int, int>>& moves) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return false;
  const Window target = find_window(d, title);
  if (target != 0) {
    // One connection keeps the order: the key press reaches the server before the motions, and
    // these in the order given.
    send_key_press(d, target, XStringToKeysym(key.c_str()));
    for (const auto& [x, y] : moves) {
      XEvent motion{};
      motion.xmotion.type = MotionNotify;
      motion.xmotion.display = d;
      motion.xmotion.window = target;
      motion.xmotion.root = DefaultRootWindow(d);
      motion.xmotion.same_screen = True;
      motion.xmotion.x = x;
      motion.xmotion.y = y;
      // Only the event is sent; the real pointer stays where it is.
      XSendEvent(d, target, True, PointerMotionMask, &motion);
    }
    XSync(d, False);
  }
  XCloseDisplay(d);
  return target != 0;
}
