// The runner lays the view out once for a batch whose last message came before its last pointer
// motions: the view built before those motions were routed already shows the state, and the
// motions change only what the widgets read as they draw.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/eventually.hpp"
#include "tests/support/xvfb.hpp"
#include "tests/ui/x11_close.hpp"
#include "tests/ui/x11_input.hpp"
#include "ui/run.hpp"
#include "ui/widget/text.hpp"

// Named, as its names would meet those of the other window tests in a unity batch.
namespace run_batch {
namespace {

using namespace ui;
using namespace std::chrono_literals;

constexpr const char* kTitle = "batch test";

enum class Msg { Stall, Key, Closing };

// What the application saw, read by the test's thread.
std::atomic<int> views{0};
std::atomic<bool> stalling{false};
std::atomic<int> views_at_key{-1};
std::atomic<int> views_at_close{-1};

// F4 and F5 presses and the close request, as messages.
struct Keys final : Recipe<Msg> {
  void hash(Hasher& h) const override { h.write(std::string_view("keys")); }
  std::unique_ptr<RunningRecipe> start(RecipeContext& c, std::function<void(Msg)> emit) override {
    struct Running final : RunningRecipe {
      std::unique_ptr<EventBus::Connection> connection;
    };
    auto r = std::make_unique<Running>();
    r->connection = c.events.subscribe([emit](const Event& e, Status) {
      if (const auto* k = std::get_if<keyboard::Event>(&e))
        if (const auto* press = std::get_if<keyboard::KeyPressed>(k)) {
          if (press->key == KeyCode::F4) emit(Msg::Stall);
          if (press->key == KeyCode::F5) emit(Msg::Key);
        }
      if (const auto* w = std::get_if<window::Event>(&e))
        if (std::holds_alternative<window::CloseRequested>(*w)) emit(Msg::Closing);
    });
    return r;
  }
};

struct App {
  using Flags = int;
  using Message = Msg;
  bool done = false;
  static std::pair<App, Command<Msg>> create(int) { return {App{}, {}}; }
  std::string title() const { return kTitle; }
  Mode mode() const { return Mode::Windowed; }
  double scale_factor() const { return 1; }
  Color background_color() const { return Color::BLACK; }
  Command<Msg> update(Msg m) {
    switch (m) {
      case Msg::Stall:
        // A slow update: what arrives meanwhile makes the next batch.
        stalling = true;
        std::this_thread::sleep_for(700ms);
        break;
      case Msg::Key:
        views_at_key = views.load();
        break;
      case Msg::Closing:
        views_at_close = views.load();
        done = true;
        break;
    }
    return {};
  }
  Element<Msg> view() {
    ++views;
    return text("batches");
  }
  Subscription<Msg> subscription() const {
    return Subscription<Msg>::from_recipe(std::make_shared<Keys>());
  }
  bool should_exit() const { return done; }
};

TEST(RunBatch, ABatchWhoseLastMessageCameBeforeItsPointerMotionsLaysOutOnce) {
  auto xvfb = test_support::Xvfb::start(800, 600);
  ASSERT_TRUE(xvfb) << xvfb.error();
  setenv("DISPLAY", xvfb->display().c_str(), 1);
  std::thread user([display = xvfb->display()] {
    // The first key stalls the program; meanwhile a key that sends a message and two pointer
    // motions arrive, which it then takes as one batch.
    test_support::eventually(20s, [&] { return send_key_and_moves(display, kTitle, "F4", {}); });
    test_support::eventually(20s, [] { return stalling.load(); });
    send_key_and_moves(display, kTitle, "F5", {{50, 40}, {60, 45}});
    test_support::eventually(20s, [] { return views_at_key >= 0; });
    std::this_thread::sleep_for(300ms);  // the batch's frame is drawn
    request_close(display, kTitle);
  });
  Settings<int> settings;
  settings.window.size = {400, 300};
  auto result = run<App>(std::move(settings));
  user.join();
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_GE(views_at_key, 0);
  ASSERT_GE(views_at_close, 0);
  EXPECT_EQ(views_at_close - views_at_key, 1);
}

}  // namespace
}  // namespace run_batch
