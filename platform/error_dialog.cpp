/*
 * Reports an error on standard error first, then runs the first dialog program found and waits for
 * it to close.
 */
#include "platform/error_dialog.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/spawn.hpp"

namespace platform {

void show_error_dialog(std::string_view text) {
  // The precision limits the output to the view's length, because a string_view need not end in a
  // null character.
  std::fprintf(stderr, "%s: %.*s\n", std::string(kErrorDialogTitle).c_str(),
               static_cast<int>(text.size()), text.data());
  // Without a display there is nobody to click OK.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return;
  const std::string title(kErrorDialogTitle);
  const std::string body(text);
  if (on_path("zenity")) {
    (void)spawn_and_wait({"zenity", "--error", "--no-markup", "--title", title, "--text", body});
  } else if (on_path("kdialog")) {
    (void)spawn_and_wait({"kdialog", "--title", title, "--error", body});
  }
}

}  // namespace platform
