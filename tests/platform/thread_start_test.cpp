#include "platform/thread_start.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <csignal>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "platform/thread_pool.hpp"

namespace {

// The calling thread's alternate signal stack, if it has one.
std::optional<stack_t> alternate_stack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) != 0)
    return std::nullopt;
  return current;
}

TEST(ThreadStart, GivesTheThreadAnAlternateSignalStack) {
  std::optional<stack_t> seen;
  std::thread([&] {
    platform::on_thread_start();
    platform::on_thread_start();  // a second call changes nothing
    seen = alternate_stack();
  }).join();
  ASSERT_TRUE(seen);
  // At least what the system asks of a signal stack (the sanitizers' own is kept, and smaller
  // than ours).
  EXPECT_GE(static_cast<long>(seen->ss_size), ::sysconf(_SC_SIGSTKSZ));
}

TEST(ThreadStart, AThreadKeepsAStackItHasAlready) {
  std::vector<char> own(256 * 1024);
  void* kept = nullptr;
  std::thread([&] {
    stack_t stack{};
    stack.ss_sp = own.data();
    stack.ss_size = own.size();
    ASSERT_EQ(::sigaltstack(&stack, nullptr), 0);
    platform::on_thread_start();
    if (auto now = alternate_stack()) kept = now->ss_sp;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
  }).join();
  EXPECT_EQ(kept, own.data());
}

// Asio would start a pool's threads without a word to us; ours are prepared before any work.
TEST(ThreadPool, EveryThreadIsPreparedBeforeItsFirstWork) {
  platform::ThreadPool pool(3);
  std::vector<std::future<bool>> prepared;
  for (int i = 0; i < 12; ++i) {
    auto task = std::make_shared<std::packaged_task<bool()>>([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return alternate_stack().has_value();
    });
    prepared.push_back(task->get_future());
    boost::asio::post(pool.pool(), [task] { (*task)(); });
  }
  for (auto& p : prepared) EXPECT_TRUE(p.get());
}

}  // namespace
