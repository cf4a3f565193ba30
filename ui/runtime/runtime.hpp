#pragma once
// The asynchronous run time: worker threads running an asio io_context, a clock (real, or manual
// in tests), and a pool for blocking work. Asio stays out of this header; coroutine helpers are
// in ui/runtime/asio.hpp.
#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>

namespace ui {

// A monotonic instant: the item of timer subscriptions.
using Instant = std::chrono::steady_clock::time_point;

namespace detail {
struct RuntimeCore;
}

class Runtime {
 public:
  struct Options {
    unsigned threads = 2;
    unsigned blocking_threads = 2;
    // Time only moves through advance(); nothing runs until poll() (tests).
    bool manual = false;
  };

  // Fails with the system's error text when threads cannot be started.
  static std::expected<std::unique_ptr<Runtime>, std::string> create(Options options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  bool manual() const;
  Instant now() const;
  // Manual clock: moves time forward, waking due timers, and runs what became ready.
  void advance(std::chrono::nanoseconds by);
  // Manual mode: runs ready work on the calling thread until nothing is left (blocking-pool
  // work included); returns the number of handlers run.
  std::size_t run_until_idle();

  // Tasks started and not finished (commands in flight).
  std::size_t tasks_in_flight() const;
  // Stops every task and timer; no message is delivered afterwards.
  void shutdown();

  detail::RuntimeCore& core() { return *core_; }

 private:
  explicit Runtime(std::unique_ptr<detail::RuntimeCore> core);
  std::unique_ptr<detail::RuntimeCore> core_;
};

}  // namespace ui
