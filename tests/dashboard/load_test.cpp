#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "src/screen/dashboard/screen.hpp"
#include "ui/runtime/runtime.hpp"

namespace dashboard {
namespace {

data::ClientIdentity identity() {
  return {"VantorraDesktop", "0.2.2",
          session::Token{data::Secret(std::string("id")), data::Secret(std::string("acc")),
                         data::Secret(std::string("t")), data::Secret(std::string("mfa")), 0}};
}

// Collects the messages of tasks that end on the run time's threads.
struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<DashboardMessage> messages;

  void add(DashboardMessage m) {
    std::lock_guard lock(mutex);
    messages.push_back(std::move(m));
    changed.notify_all();
  }
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20),
                            [&] { return messages.size() >= count; });
  }
};

// Loads whose requests all fail at once, on several worker threads: the side that fails first
// cancels the other (and the market list its ranking) while that one is ending on another
// thread, as when a session ends during the load. Every load still ends once, in a failure.
TEST(DashboardLoad, BothSidesFailingAtOnceEndEachLoadOnce) {
  constexpr std::size_t kLoads = 500;
  Answers answers;
  auto runtime = ui::Runtime::create({.threads = 4});
  ASSERT_TRUE(runtime);
  // Nothing listens on loopback port 1: the transfer thread hands back the refusals of a load's
  // requests together, and the workers take them up side by side.
  const data::environment::Addresses nowhere{"http://127.0.0.1:1/v2", "http://127.0.0.1:1",
                                             "ws://127.0.0.1:1"};
  for (std::size_t i = 0; i < kLoads; ++i)
    for (auto& task : load_dashboard(nowhere, identity(), nullptr).take())
      task(**runtime, [&answers](DashboardMessage m) { answers.add(std::move(m)); });
  ASSERT_TRUE(answers.wait_for(kLoads));
  (*runtime)->shutdown();
  ASSERT_EQ(answers.messages.size(), kLoads);
  for (auto& m : answers.messages) {
    auto* loaded = std::get_if<DashboardMessage::Loaded>(&m.value);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->result.has_value());
  }
}

}  // namespace
}  // namespace dashboard
