#pragma once
// A private X server for tests that open windows: started on a free display number, stopped
// when the object goes.
#include <sys/types.h>

#include <expected>
#include <string>

namespace test_support {

class Xvfb {
 public:
  // Starts `Xvfb` with one 24-bit screen of the given size; fails with a reason.
  static std::expected<Xvfb, std::string> start(int width = 1280, int height = 800);
  Xvfb(Xvfb&& other) noexcept;
  Xvfb& operator=(Xvfb&&) = delete;
  ~Xvfb();

  // The DISPLAY value, e.g. ":42".
  const std::string& display() const { return display_; }

 private:
  Xvfb(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace test_support
