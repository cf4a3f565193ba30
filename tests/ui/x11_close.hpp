#pragma once
#include <string>

// Finds the top-level window with `title` on the X display and asks it to close, as a window
// manager would (WM_DELETE_WINDOW); gives up after about ten seconds.
void request_close(const std::string& display, const std::string& title);
