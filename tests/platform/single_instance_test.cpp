#include "platform/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

std::string unique_name() {
  return "vantorra-test-" + std::to_string(getpid()) + "-" + std::to_string(rand());
}

// Runs `acquire` in a child process and reports what the child saw: 0 = got it, 1 = already
// running. With `hold`, the child keeps the lock until the parent closes `release_fd`.
int acquire_in_child(const std::string& name) {
  const pid_t pid = fork();
  if (pid == 0) {
    auto guard = platform::SingleInstance::acquire(name);
    _exit(guard ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WEXITSTATUS(status);
}

TEST(SingleInstance, SecondProcessSeesAlreadyRunningUntilTheFirstDies) {
  const auto name = unique_name();
  {
    auto first = platform::SingleInstance::acquire(name);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->holds_lock());
    EXPECT_EQ(acquire_in_child(name), 1);
  }
  // A child that takes the guard and dies releases it: the next process gets it.
  EXPECT_EQ(acquire_in_child(name), 0);
  auto again = platform::SingleInstance::acquire(name);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->holds_lock());
}

TEST(SingleInstance, LockDiesWithAKilledHolder) {
  const auto name = unique_name();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    auto guard = platform::SingleInstance::acquire(name);
    char c = guard ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_FALSE(platform::SingleInstance::acquire(name).has_value());
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(platform::SingleInstance::acquire(name).has_value());
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
