#pragma once
// A private X server for tests that open windows: started on a free display number, stopped
// when the object goes.
#include <expected>
#include <string>

#include "platform/spawn.hpp"

namespace test_support {

class Xvfb {
 public:
  // Starts `Xvfb` with one 24-bit screen of the given size; fails with a reason.
  static std::expected<Xvfb, std::string> start(int width = 1280, int height = 800);

  // The DISPLAY value, e.g. ":42".
  const std::string& display() const { return display_; }
  // This environment with DISPLAY pointing at the server, for the programs a test starts.
  platform::Environment environment() const;

 private:
  Xvfb(platform::Child server, std::string display)
      : server_(std::move(server)), display_(std::move(display)) {}
  platform::Child server_;
  std::string display_;
};

}  // namespace test_support
