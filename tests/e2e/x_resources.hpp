#pragma once
#include <string>

// Sets the X server's resource database (the root window's RESOURCE_MANAGER property, what
// `xrdb` writes), e.g. "Xft.dpi:\t192\n"; programs started afterwards read it when they open the
// display. False when the display cannot be opened.
bool set_x_resources(const std::string& display, const std::string& resources);
