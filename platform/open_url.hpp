#pragma once
#include <string_view>

namespace platform {

// Opens an http or https address in the default browser on a thread of its own and returns at
// once. Other schemes are refused; whether the browser opened is never reported.
void open_url(std::string_view url);

// Whether `open_url` would hand this address to the browser.
bool is_openable_url(std::string_view url);

}  // namespace platform
