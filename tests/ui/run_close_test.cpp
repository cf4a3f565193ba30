// A close request gives the application a bounded chance to finish its work: the window is
// asked to close through the window manager's protocol, the application starts its last save,
// and the runner returns once that is done. The same window checks the loop's frame times.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/xvfb.hpp"
#include "tests/ui/x11_close.hpp"
#include "ui/perform.hpp"
#include "ui/run.hpp"
#include "ui/runtime/asio.hpp"
#include "ui/widget/text.hpp"

namespace {

using namespace ui;
using namespace std::chrono_literals;

enum class Msg { Closing, Flushed };

std::atomic<bool> flushed{false};

// Turns the window's close request into a message.
struct CloseRequests final : Recipe<Msg> {
  void hash(Hasher& h) const override { h.write(std::string_view("close requests")); }
  std::unique_ptr<RunningRecipe> start(RecipeContext& c, std::function<void(Msg)> emit) override {
    struct Running final : RunningRecipe {
      std::unique_ptr<EventBus::Connection> connection;
    };
    auto r = std::make_unique<Running>();
    r->connection = c.events.subscribe([emit](const Event& e, Status) {
      if (const auto* w = std::get_if<window::Event>(&e))
        if (std::holds_alternative<window::CloseRequested>(*w)) emit(Msg::Closing);
    });
    return r;
  }
};

asio::awaitable<void> save() { co_await delay(300ms); }

struct App {
  using Flags = int;
  using Message = Msg;
  bool done = false;
  static std::pair<App, Command<Msg>> create(int) { return {App{}, {}}; }
  std::string title() const { return "close test"; }
  Mode mode() const { return Mode::Windowed; }
  double scale_factor() const { return 1; }
  Color background_color() const { return Color::BLACK; }
  Command<Msg> update(Msg m) {
    if (m == Msg::Closing) return Command<Msg>::perform(save(), [] { return Msg::Flushed; });
    done = true;
    flushed = true;
    return {};
  }
  Element<Msg> view() { return text("closing soon"); }
  Subscription<Msg> subscription() const {
    return Subscription<Msg>::from_recipe(std::make_shared<CloseRequests>());
  }
  bool should_exit() const { return done; }
};

TEST(RunClose, FinishesTheLastWorkBeforeReturning) {
  auto xvfb = test_support::Xvfb::start(800, 600);
  ASSERT_TRUE(xvfb) << xvfb.error();
  setenv("DISPLAY", xvfb->display().c_str(), 1);
  std::thread closer([display = xvfb->display()] { request_close(display, "close test"); });
  Settings<int> settings;
  settings.window.size = {400, 300};
  auto started = std::chrono::steady_clock::now();
  auto result = run<App>(std::move(settings));
  auto took = std::chrono::steady_clock::now() - started;
  closer.join();
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(flushed);
  EXPECT_LT(took, 10s);
}

// With a stream for the frame times, the loop prints one line for every frame it draws, the
// first one drawn before any event, with the share of the window it drew again.
TEST(RunClose, PrintsTheTimesOfEveryFrameWhenAsked) {
  auto xvfb = test_support::Xvfb::start(800, 600);
  ASSERT_TRUE(xvfb) << xvfb.error();
  setenv("DISPLAY", xvfb->display().c_str(), 1);
  std::FILE* times = std::tmpfile();
  ASSERT_NE(times, nullptr);
  std::thread closer([display = xvfb->display()] { request_close(display, "close test"); });
  Settings<int> settings;
  settings.window.size = {400, 300};
  settings.frame_times = times;
  auto result = run<App>(std::move(settings));
  closer.join();
  ASSERT_TRUE(result) << result.error().message;

  std::fflush(times);
  std::rewind(times);
  const std::regex line(
      R"(frame (\d+): update \d+\.\d\d ms, view \d+\.\d\d ms, draw \d+\.\d\d ms, )"
      R"(redrawn \d+\.\d %)");
  char buffer[256];
  int frames = 0;
  while (std::fgets(buffer, sizeof buffer, times)) {
    std::string text(buffer);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, line)) << text;
    EXPECT_EQ(std::stoi(m[1]), ++frames);
  }
  std::fclose(times);
  EXPECT_GE(frames, 1);
}

// A worker that never returns (a transfer, a keyring call) and that the application does not wait
// for at its close.
struct StuckWorkerApp : App {
  static std::pair<StuckWorkerApp, Command<Msg>> create(int) {
    auto stuck = []() -> asio::awaitable<void> {
      co_await blocking([] { std::this_thread::sleep_for(30s); });
    };
    return {StuckWorkerApp{}, Command<Msg>::perform(stuck(), [] { return Msg::Flushed; })};
  }
  Command<Msg> update(Msg m) {
    if (m == Msg::Closing) done = true;
    return {};
  }
};

// Runs `A` in a window that is asked to close at once, the process bounded to end 1 s after;
// should run return instead, the process ends with status 2.
template <class A>
void run_until_closed(const std::string& display) {
  std::thread closer([display] { request_close(display, "close test"); });
  closer.detach();
  Settings<int> settings;
  settings.window.size = {400, 300};
  settings.exit_within = 1s;
  (void)run<A>(std::move(settings));
  std::_Exit(2);
}

// Bounded, the process ends soon after the close even while a worker waits; without the bound
// run would return only once the worker did.
TEST(RunCloseDeathTest, EndsTheProcessSoonAfterTheCloseWhateverAWorkerWaitsFor) {
  // The process that is to end is a fork of this one, on this X server; the earlier tests' windows
  // and threads are gone by now.
  GTEST_FLAG_SET(death_test_style, "fast");
  auto xvfb = test_support::Xvfb::start(800, 600);
  ASSERT_TRUE(xvfb) << xvfb.error();
  setenv("DISPLAY", xvfb->display().c_str(), 1);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EXIT(run_until_closed<StuckWorkerApp>(xvfb->display()), testing::ExitedWithCode(0), "");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

}  // namespace
