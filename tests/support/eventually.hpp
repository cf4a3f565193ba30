#pragma once
// Waits for a condition that something else (a child process, a server, a window) makes true:
// asks again with a growing pause until it holds or the limit passes. Tests assert on the
// result, never on how long it took.
#include <algorithm>
#include <chrono>
#include <thread>

namespace test_support {

template <class Predicate>
bool eventually(std::chrono::milliseconds limit, Predicate&& holds) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto pause = std::chrono::milliseconds(5);
  for (;;) {
    if (holds()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(100));
  }
}

}  // namespace test_support
