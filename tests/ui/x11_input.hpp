#pragma once
#include <string>

// Input as another X client sends it, for window tests (Xlib stays out of the test files: its
// macros clash with the toolkit's names).

// Gives the top-level window with `title` the keyboard focus and sends it a press of the left
// Control key; false when the window is not found.
bool focus_and_press_control(const std::string& display, const std::string& title);
// Moves the keyboard focus away from every window.
void drop_focus(const std::string& display);
