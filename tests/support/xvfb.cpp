/*
 * Starts an X server as a child process, waits up to 10 seconds for the display number it prints,
 * and wraps both in an `Xvfb` whose environment points other programs at that display.
 */
#include "tests/support/xvfb.hpp"

#include <chrono>
#include <utility>
#include <vector>

namespace test_support {

std::expected<Xvfb, std::string> Xvfb::start(int width, int height) {
  // Xvfb picks a free display itself and writes its number to the descriptor named (stdout).
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // With `-noreset` the server keeps its state when the last client disconnects, so programs can
  // come and go during a test.
  auto server = platform::Child::start(
      {.argv = {"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
       .out = platform::Stdio::pipe(),
       .err = platform::Stdio::null()});
  if (!server) return std::unexpected(server.error());
  auto number = server->read_line(std::chrono::steady_clock::now() + std::chrono::seconds(10));
  while (number && !number->empty() && number->back() == ' ') number->pop_back();
  if (!number || number->empty())
    return std::unexpected(std::string("Xvfb did not report a display"));
  // A reported "42" becomes the DISPLAY value ":42".
  return Xvfb(std::move(*server), ":" + *number);
}

platform::Environment Xvfb::environment() const {
  return platform::Environment::inherit().set("DISPLAY", display_);
}

}  // namespace test_support
