#pragma once
#include <string>
#include <utility>
#include <vector>

// Input as another X client sends it, for window tests (Xlib stays out of the test files: its
// macros clash with the toolkit's names).

// Gives the top-level window with `title` the keyboard focus and sends it a press of the left
// Control key; false when the window is not found.
bool focus_and_press_control(const std::string& display, const std::string& title);
// Moves the keyboard focus away from every window.
void drop_focus(const std::string& display);
// Sends the top-level window with `title`, in one go, a press of the key named `key` ("F5",
// XStringToKeysym's names) and then a motion of the pointer to each of `moves` (window pixels);
// false when the window is not found.
bool send_key_and_moves(const std::string& display, const std::string& title,
                        const std::string& key, const std::vector<std::pair<int, int>>& moves);
