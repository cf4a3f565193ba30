#pragma once
#include <string>

// Passes a window over a rectangle of the screen and takes it away again, as another program's
// window would: the windows beneath lose those pixels (the passing window leaves its own colour
// there) and the X server asks them to draw them again with an expose. False when the display
// cannot be opened.
bool pass_window_over(const std::string& display, int x, int y, int width, int height);
