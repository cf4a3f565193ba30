/*
 * Passes web addresses to xdg-open on a detached thread, after a check of the scheme.
 */
#include "platform/open_url.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/spawn.hpp"
#include "platform/thread_start.hpp"

namespace platform {

namespace {
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}
}  // namespace

bool is_openable_url(std::string_view url) {
  return starts_with_ignoring_case(url, "http://") || starts_with_ignoring_case(url, "https://");
}

void open_url(std::string_view url) {
  if (!is_openable_url(url)) return;
  // The thread can outlive the caller's buffer, so it owns a copy.
  std::string copy(url);
  try {
    std::thread([copy = std::move(copy)] {
      on_thread_start();
      // The outcome is dropped: a browser that does not open leaves the application unchanged.
      (void)spawn_and_wait({"xdg-open", copy});
    }).detach();
  } catch (const std::system_error&) {
    // Failing to start the thread ends the whole process.
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
  }
}

}  // namespace platform
