#pragma once
#include <expected>
#include <string_view>

namespace platform {

// The process-wide guard against a second running instance: an exclusive lock on a file named
// after the guard's name in the user's runtime folder ($XDG_RUNTIME_DIR), or without one in
// "vantorra-<uid>" of the temporary folder, a folder only this user may enter. The lock dies with
// the process.
class SingleInstance {
 public:
  enum class Error { AlreadyRunning };

  // The name of the client's guard.
  static constexpr std::string_view kName = "21368c6d-a37f-54fa-3b80-c9a99e77e490";

  // Takes the guard. Another holder gives `AlreadyRunning`; any other failure (no runtime
  // folder, a fallback folder that is not this user's alone, no lock support) lets start-up
  // continue as if this were the only instance.
  static std::expected<SingleInstance, Error> acquire(std::string_view name = kName);

  SingleInstance(SingleInstance&& other) noexcept;
  SingleInstance& operator=(SingleInstance&& other) noexcept;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance();

  // Whether this process holds the lock (false when locking was not possible at all).
  bool holds_lock() const { return fd_ >= 0; }

 private:
  explicit SingleInstance(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
