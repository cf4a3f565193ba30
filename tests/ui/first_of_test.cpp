/*
 * Races two coroutines through first_of and checks which result is delivered and what becomes of
 * the loser. Most cases run on test::Effects, where a test moves time on with advance() and
 * collects messages with take(), so seconds in the tables are not waited for. The last case needs
 * a thread that really blocks and therefore uses a real Runtime.
 */
#include "ui/runtime/first_of.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>

#include "ui/perform.hpp"
#include "ui/testing/effects.hpp"

namespace {

using namespace ui;
using namespace std::chrono_literals;

// Finishes after `wait` with `name`, or records that it was cancelled first.
asio::awaitable<std::string> after(std::chrono::nanoseconds wait, std::string name,
                                   std::atomic<int>* cancelled = nullptr) {
  try {
    co_await delay(wait);
  } catch (const boost::system::system_error&) {
    if (cancelled) ++*cancelled;
    // Thrown on, so that a cancelled task ends as failed instead of returning its name.
    throw;
  }
  co_return name;
}

asio::awaitable<std::string> fails_after(std::chrono::nanoseconds wait) {
  co_await delay(wait);
  throw std::runtime_error("no key");
}

// Wraps the race in a command that passes the winner's string on unchanged as its message.
Command<std::string> race(asio::awaitable<std::string> a, asio::awaitable<std::string> b) {
  return Command<std::string>::perform(first_of(std::move(a), std::move(b)),
                                       [](std::string s) { return s; });
}

struct RaceRow {
  const char* name;
  std::chrono::seconds first, second;
  std::string winner;
};

TEST(FirstOf, TheFirstToFinishWinsAndTheOtherIsCancelled) {
  const RaceRow rows[] = {
      {"first is faster", 1s, 3s, "first"},
      {"second is faster", 3s, 1s, "second"},
      {"both ready in the same pass: the first argument wins", 2s, 2s, "first"},
  };
  for (const RaceRow& row : rows) {
    SCOPED_TRACE(row.name);
    test::Effects<std::string> fx;
    std::atomic<int> cancelled{0};
    fx.start(race(after(row.first, "first", &cancelled), after(row.second, "second", &cancelled)));
    // Up to the earlier finish: 1 s in the first two rows, 2 s in the last.
    fx.advance(std::min(row.first, row.second));
    EXPECT_EQ(fx.take(), std::vector<std::string>{row.winner});
    // Goes well past the loser's 3 s, when a task left running would have delivered a second
    // message.
    fx.advance(10s);
    EXPECT_TRUE(fx.take().empty());
    // With equal times both delays have run out, so neither is interrupted and the count stays 0.
    EXPECT_EQ(cancelled, row.first == row.second ? 0 : 1);
  }
}

TEST(FirstOf, AFailedTaskDoesNotWin) {
  test::Effects<std::string> fx;
  fx.start(race(fails_after(1s), after(2s, "second")));
  // The failure comes now, with the other task still a second from its end.
  fx.advance(1s);
  EXPECT_TRUE(fx.take().empty());
  fx.advance(1s);
  EXPECT_EQ(fx.take(), std::vector<std::string>{"second"});
}

TEST(FirstOf, BothFailingDeliversNothing) {
  test::Effects<std::string> fx;
  fx.start(race(fails_after(1s), fails_after(2s)));
  fx.advance(5s);
  EXPECT_TRUE(fx.take().empty());
  // An empty result alone could also mean a race that still hangs; this shows it has ended.
  EXPECT_EQ(fx.runtime().tasks_in_flight(), 0u);
}

// A loser inside blocking work cannot be interrupted; the winner must not wait for it.
TEST(FirstOf, ALoserStuckInBlockingWorkDoesNotHoldUpTheWinner) {
  auto runtime = Runtime::create({.threads = 1, .blocking_threads = 1}).value();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The closure is kept in a variable because a coroutine lambda's captures live in the closure,
  // not in the coroutine's frame.
  auto stuck = [released]() -> asio::awaitable<std::string> {
    co_return co_await blocking([released] {
      // Holds the one blocking thread until the test lets go, while the runtime's own thread stays
      // free for the quick task.
      released.wait();
      return std::string("stuck");
    });
  };
  auto quick = []() -> asio::awaitable<std::string> { co_return "quick"; };
  std::promise<std::string> result;
  auto command = race(stuck(), quick());
  for (auto& task : command.take()) task(*runtime, [&](std::string s) { result.set_value(s); });
  auto delivered = result.get_future();
  // A bound in real time, so that a race waiting for its loser fails here instead of hanging.
  ASSERT_EQ(delivered.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(delivered.get(), "quick");
  // Must come before shutdown, so that the blocking thread can finish its work.
  release.set_value();
  runtime->shutdown();
}

}  // namespace
