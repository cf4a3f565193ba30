/*
 * Connects to the display, looks for the titled window among the root's children until it appears,
 * sends it a close request and disconnects. Both waits are bounded, and the caller is not told
 * when one runs out.
 */
#include "tests/ui/x11_close.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

// Finds the window by its title and asks it to close, as a window manager would.
void request_close(const std::string& display, const std::string& title) {
  Display* d = nullptr;
  // The server may still be starting: up to 100 tries, 50 ms apart, so about five seconds.
  for (int i = 0; i < 100 && !d; ++i) {
    d = XOpenDisplay(display.c_str());
    if (!d) std::this_thread::sleep_for(50ms);
  }
  if (!d) return;
  Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  Atom remove = XInternAtom(d, "WM_DELETE_WINDOW", False);
  for (int attempt = 0; attempt < 200; ++attempt) {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &count);
    Window target = 0;
    // Only direct children of the root are looked at, so the window must not sit inside a window
    // manager's frame.
    for (unsigned i = 0; i < count && !target; ++i) {
      char* name = nullptr;
      if (XFetchName(d, children[i], &name) && name) {
        if (std::string(name) == title) target = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    if (target) {
      std::this_thread::sleep_for(200ms);  // let the first frame be drawn
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = target;
      e.xclient.message_type = protocols;
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(remove);
      e.xclient.data.l[1] = CurrentTime;
      // With an empty event mask the server delivers the event to the client that created the
      // window.
      XSendEvent(d, target, False, NoEventMask, &e);
      XFlush(d);
      break;
    }
    std::this_thread::sleep_for(50ms);
  }
  XCloseDisplay(d);
}
