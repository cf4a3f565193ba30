#include <cstdio>

#include "platform/error_dialog.hpp"
#include "platform/single_instance.hpp"

namespace {
constexpr const char* kSingleInstanceText =
    "In order to avoid unintended overwrites of dashboard settings, this application is limited "
    "to a single instance. First-class multi-window support is coming soon!";
}  // namespace

int main() {
  auto guard = platform::SingleInstance::acquire();
  if (!guard) {
    platform::show_error_dialog(kSingleInstanceText);
    return 0;
  }
  std::puts("Vantorra: the window and its screens are not part of this build yet.");
  return 0;
}
