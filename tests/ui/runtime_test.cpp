/*
 * Checks how the runtime carries out commands, subscriptions and task sets, down to the order in
 * which results come back. Most tests hand work to test::Effects, move its manual clock with
 * advance and collect with take, which also empties the list of messages, so each check sees only
 * what came since the last one. Two tests make a real Runtime instead, because they are about
 * worker threads and real time. The small coroutines between the tests are the work being run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <future>
#include <thread>

#include "ui/coroutine_subscription.hpp"
#include "ui/perform.hpp"
#include "ui/testing/effects.hpp"

namespace {

using namespace ui;
using namespace std::chrono_literals;

// The defaulted equality lets whole vectors of messages be compared in one expectation.
struct RuntimeMsg {
  std::string what;
  friend bool operator==(const RuntimeMsg&, const RuntimeMsg&) = default;
};

// Waits on the runtime's clock, so under test::Effects the seconds pass only through advance.
asio::awaitable<int> slow_number(std::chrono::nanoseconds wait, int n) {
  co_await delay(wait);
  co_return n;
}

TEST(Command, ResultsArriveInCompletionOrderOnTheManualClock) {
  test::Effects<RuntimeMsg> fx;
  auto to_msg = [](int n) { return RuntimeMsg{std::to_string(n)}; };
  // The slowest task is listed first and the finished message last, so results in list order would
  // fail the checks below.
  fx.start(Command<RuntimeMsg>::batch({Command<RuntimeMsg>::perform(slow_number(3s, 3), to_msg),
                                       Command<RuntimeMsg>::perform(slow_number(1s, 1), to_msg),
                                       Command<RuntimeMsg>::done(RuntimeMsg{"now"})}));
  EXPECT_EQ(fx.take(), std::vector<RuntimeMsg>{RuntimeMsg{"now"}});
  fx.advance(999ms);
  EXPECT_TRUE(fx.take().empty());
  // 999 ms and 1 ms make exactly the 1 s of the faster task; the other still has 2 s to go.
  fx.advance(1ms);
  EXPECT_EQ(fx.take(), std::vector<RuntimeMsg>{RuntimeMsg{"1"}});
  EXPECT_EQ(fx.runtime().tasks_in_flight(), 1u);
  fx.advance(2s);
  EXPECT_EQ(fx.take(), std::vector<RuntimeMsg>{RuntimeMsg{"3"}});
  EXPECT_EQ(fx.runtime().tasks_in_flight(), 0u);
}

asio::awaitable<void> nothing() { co_return; }
// The co_return is never reached, but it makes this a coroutine: the exception is thrown when the
// task runs, not when the function is called.
asio::awaitable<int> fails() {
  throw std::runtime_error("boom");
  co_return 0;
}

TEST(Command, MapVoidTasksAndFailures) {
  struct Top {
    RuntimeMsg inner;
  };
  test::Effects<Top> fx;
  auto command = Command<RuntimeMsg>::batch(
      {Command<RuntimeMsg>::perform(nothing(), [] { return RuntimeMsg{"void"}; }),
       Command<RuntimeMsg>::perform(fails(), [](int) { return RuntimeMsg{"x"}; })});
  // The mapping applies to the batch as a whole, so messages of the tasks inside it arrive wrapped
  // in Top.
  fx.start(std::move(command).map([](RuntimeMsg m) { return Top{std::move(m)}; }));
  auto got = fx.take();
  ASSERT_EQ(got.size(), 1u);  // the failing task is dropped, not fatal
  EXPECT_EQ(got[0].inner.what, "void");
}

asio::awaitable<std::thread::id> on_pool() {
  co_return co_await blocking([] { return std::this_thread::get_id(); });
}

TEST(Runtime, BlockingWorkRunsOffTheCallingThread) {
  test::Effects<std::thread::id> fx;
  fx.start(Command<std::thread::id>::perform(on_pool(), [](std::thread::id id) { return id; }));
  auto got = fx.take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0], std::this_thread::get_id());
}

// One coroutine both sends and receives. This works because the channel has room for 100 values:
// the send completes with no receiver waiting, where an unbuffered channel would hold it up for
// good. The 41 comes back as 42.
asio::awaitable<int> through_channel() {
  auto ex = co_await asio::this_coro::executor;
  Channel<int> channel(ex, 100);
  co_await channel.async_send({}, 41, asio::use_awaitable);
  int v = co_await channel.async_receive(asio::use_awaitable);
  co_return v + 1;
}

TEST(Runtime, BoundedChannels) {
  test::Effects<int> fx;
  fx.start(Command<int>::perform(through_channel(), [](int v) { return v; }));
  EXPECT_EQ(fx.take(), std::vector<int>{42});
}

TEST(Runtime, RealClockRunsTasksOnWorkerThreads) {
  auto runtime = Runtime::create({}).value();
  // Atomic, since the callback may write it from a worker thread while this one polls.
  std::atomic<int> got{0};
  for (auto& t : Command<int>::perform(slow_number(1ms, 7), [](int v) { return v; }).take())
    t(*runtime, [&](int v) { got = v; });
  // Polls for up to 500 times 2 ms, about a second, and leaves as soon as the value arrives.
  for (int i = 0; i < 500 && got == 0; ++i) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(got, 7);
}

// Marks when two operations of one task were inside at the same moment.
struct Overlap {
  std::atomic<int> inside{0};
  // Stays true once set, so one overlap in any round is enough.
  std::atomic<bool> seen{false};
};

// Counts itself in, spins for 200 us without suspending, then counts itself out. A count above 1
// on entry means the other operation was inside at that moment. The spin keeps the thread busy, so
// a second thread would have time to enter.
asio::awaitable<void> busy_from(Instant start, std::shared_ptr<Overlap> overlap) {
  co_await wait_until(start);
  if (++overlap->inside > 1) overlap->seen = true;
  const auto until = std::chrono::steady_clock::now() + 200us;
  while (std::chrono::steady_clock::now() < until) {
  }
  --overlap->inside;
}

// Pairs of operations side by side in a parallel group, both woken at the same instant.
asio::awaitable<bool> pairs_overlap(int rounds) {
  // Both operations are spawned on the task's own executor, which is what the test is about; on
  // another executor the result would say nothing about it.
  auto executor = co_await asio::this_coro::executor;
  auto overlap = std::make_shared<Overlap>();
  for (int i = 0; i < rounds; ++i) {
    // A start 1 ms ahead gives both operations time to be waiting before it comes.
    const Instant start = std::chrono::steady_clock::now() + 1ms;
    auto group = asio::experimental::make_parallel_group(
        asio::co_spawn(executor, busy_from(start, overlap), asio::deferred),
        asio::co_spawn(executor, busy_from(start, overlap), asio::deferred));
    // Waiting for both ends each round completely, so no operation is left over to be counted in
    // the next one.
    co_await group.async_wait(asio::experimental::wait_for_all(), asio::use_awaitable);
  }
  co_return overlap->seen.load();
}

// What a task spawns on its own executor never runs on two worker threads at once: a parallel
// group cancels its other operations from the thread where one completed, and asio's
// cancellation slots are safe only in one thread at a time.
TEST(Runtime, OperationsOfOneTaskNeverRunAtOnce) {
  // Declared before the runtime and so destroyed after it: a worker can still set the value while
  // the runtime shuts down.
  std::promise<bool> done;
  auto overlapped = done.get_future();
  // Several threads are needed here, as with a single one the operations could not overlap
  // whatever the executor did.
  auto runtime = Runtime::create({.threads = 4}).value();
  for (auto& t : Command<bool>::perform(pairs_overlap(50), [](bool seen) { return seen; }).take())
    t(*runtime, [&done](bool seen) { done.set_value(seen); });
  // The time limit turns a hang into a failure, and get below is reached only when the value is
  // there.
  ASSERT_EQ(overlapped.wait_for(20s), std::future_status::ready);
  EXPECT_FALSE(overlapped.get());
}

TEST(Subscription, EveryTicksOnePeriodAfterStart) {
  test::Effects<Instant> fx;
  Instant start = fx.runtime().now();
  fx.subscribe(every(1s));
  fx.advance(500ms);
  EXPECT_TRUE(fx.take().empty());
  // The two halves add up to one period, so the first tick falls at start plus 1 s and not at the
  // start itself.
  fx.advance(500ms);
  EXPECT_EQ(fx.take(), std::vector<Instant>{start + 1s});
  fx.advance(2s);  // overdue ticks follow the grid
  EXPECT_EQ(fx.take(), (std::vector<Instant>{start + 2s, start + 3s}));
}

// Same identity: keeps running with its state; new: starts; vanished: stops.
TEST(Subscription, DiffingByIdentity) {
  test::Effects<std::string> fx;
  // Makes a mapper that ignores the tick's time and returns its name, so the messages show which
  // timer and which mapper they came from.
  auto tag = [](std::string name) { return [name](Instant) { return name; }; };
  auto one = every(1s).map(tag("one"));
  auto two = every(2s).map(tag("two"));
  fx.subscribe(
      Subscription<std::string>::batch({every(1s).map(tag("one")), every(2s).map(tag("two"))}));
  EXPECT_EQ(fx.running().size(), 2u);
  // At 1.5 s the first timer has ticked once and the 2 s timer not yet.
  fx.advance(1500ms);
  EXPECT_EQ(fx.take(), std::vector<std::string>{"one"});
  // Re-declared with a new mapper: same identity, the timer keeps its phase.
  fx.subscribe(Subscription<std::string>::batch({every(1s).map(tag("uno"))}));
  EXPECT_EQ(fx.running().size(), 1u);
  // This reaches 2 s, the second tick of the kept timer. Had it been started again at 1.5 s, its
  // next tick would be due at 2.5 s and nothing would arrive here.
  fx.advance(500ms);
  EXPECT_EQ(fx.take(), std::vector<std::string>{"one"});  // the kept recipe's own mapper
  fx.advance(5s);
  auto got = fx.take();
  // Only "two" is counted, because the timer that was kept goes on ticking during these 5 s.
  EXPECT_EQ(std::count(got.begin(), got.end(), "two"), 0);
  fx.subscribe({});
  fx.advance(5s);
  EXPECT_TRUE(fx.take().empty());
  EXPECT_TRUE(fx.running().empty());
}

// A coroutine stream that throws ends and says why, as a failing command does; one dropped while
// it waits ends quietly.
TEST(Subscription, AFailingCoroutineIsReportedAndACancelledOneIsNot) {
  test::Effects<RuntimeMsg> fx;
  ::testing::internal::CaptureStderr();
  fx.subscribe(coroutine_subscription<RuntimeMsg>(
      1, [](std::function<void(RuntimeMsg)> emit) -> asio::awaitable<void> {
        // Sent before the exception, so it must still arrive: the failure ends the stream without
        // taking back its messages.
        emit(RuntimeMsg{"first"});
        throw std::runtime_error("stream broke");
        co_return;
      }));
  EXPECT_EQ(fx.take(), std::vector<RuntimeMsg>{RuntimeMsg{"first"}});
  // The whole output is compared, so a second report or any other line would fail too.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "task failed: stream broke\n");

  ::testing::internal::CaptureStderr();
  fx.subscribe(coroutine_subscription<RuntimeMsg>(
      2, [](std::function<void(RuntimeMsg)>) -> asio::awaitable<void> { co_await delay(1h); }));
  // Drops the stream in the middle of its one-hour wait, which the clock never reaches.
  fx.subscribe({});
  fx.settle();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(fx.running().empty());
}

TEST(Subscription, IdentitiesOfBuiltInsAndMaps) {
  auto a = every(1s).identities(), b = every(1s).identities(), c = every(2s).identities();
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  auto mapped = every(1s).map([](Instant) { return 1; }).identities();
  EXPECT_NE(mapped, a);
  // The mappers are different lambdas with different results, yet the identities agree. A view
  // that writes its lambda anew each time therefore keeps its timer running.
  EXPECT_EQ(mapped, every(1s).map([](Instant) { return 2; }).identities());
}

// A filter: a value becomes a message, and no value drops the event.
std::optional<std::string> on_key(const keyboard::Event& e) {
  if (const auto* p = std::get_if<keyboard::KeyPressed>(&e); p && p->key == KeyCode::F11)
    return "fullscreen";
  return std::nullopt;
}
// The modifiers come as a separate argument because the wheel event does not carry them.
std::optional<std::string> on_wheel(const mouse::Event& e, Modifiers m) {
  if (std::holds_alternative<mouse::WheelScrolled>(e) && m.control) return "zoom";
  return std::nullopt;
}

TEST(Subscription, KeyboardAndMouseFiltersSeeCapturedEventsAndModifiers) {
  test::Effects<std::string> fx;
  fx.subscribe(Subscription<std::string>::batch(
      {keyboard_subscription<std::string>(on_key), mouse_subscription<std::string>(on_wheel)}));
  // Already captured by a widget, but still delivered to the subscription. The F10 press after it
  // is dropped by the filter.
  fx.publish(keyboard::Event{keyboard::KeyPressed{KeyCode::F11, {}}}, Status::Captured);
  fx.publish(keyboard::Event{keyboard::KeyPressed{KeyCode::F10, {}}});
  fx.publish(mouse::Event{mouse::WheelScrolled{{mouse::ScrollDelta::Unit::Lines, 0, 1}}});
  // The same wheel event is sent before and after this change; only the second finds Control held
  // and gives "zoom".
  fx.publish(keyboard::Event{keyboard::ModifiersChanged{{.control = true}}});
  fx.publish(mouse::Event{mouse::WheelScrolled{{mouse::ScrollDelta::Unit::Lines, 0, 1}}});
  EXPECT_EQ(fx.take(), (std::vector<std::string>{"fullscreen", "zoom"}));
  EXPECT_NE(keyboard_subscription<std::string>(on_key).identities(),
            mouse_subscription<std::string>(on_wheel).identities());
}

std::optional<std::string> on_form_key(const keyboard::Event& e) {
  if (const auto* p = std::get_if<keyboard::KeyPressed>(&e); p && p->key == KeyCode::Tab)
    return "next field";
  return std::nullopt;
}

// Keys typed into a focused text input are the field's: the window's bindings skip them, a
// form's own keys (Tab) still move between its fields.
TEST(Subscription, WindowKeysLeaveWhatIsTypedIntoAFieldToIt) {
  const auto f11 = keyboard::Event{keyboard::KeyPressed{KeyCode::F11, {}}};
  const auto tab = keyboard::Event{keyboard::KeyPressed{KeyCode::Tab, {}}};
  struct Row {
    const char* name;
    keyboard::Event key;
    bool text_input_focused;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"window key, no field", f11, false, {"fullscreen"}},
      {"window key typed into a field", f11, true, {}},
      {"form key, no field", tab, false, {"next field"}},
      {"form key typed into a field", tab, true, {"next field"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // New effects for each row, so no message or subscription carries over from the row before.
    test::Effects<std::string> fx;
    fx.subscribe(
        Subscription<std::string>::batch({keyboard_subscription<std::string>(on_key),
                                          form_keyboard_subscription<std::string>(on_form_key)}));
    fx.publish(row.key, Status::Ignored, row.text_input_focused);
    EXPECT_EQ(fx.take(), row.expected);
  }
  // Both take the same callback here, so the difference in identity comes from the kind of
  // subscription.
  EXPECT_NE(keyboard_subscription<std::string>(on_key).identities(),
            form_keyboard_subscription<std::string>(on_key).identities());
}

// A custom recipe that follows window events, like a resize stream.
struct Resizes final : Recipe<std::string> {
  // A constant, so two separately made instances count as the same subscription.
  void hash(Hasher& h) const override { h.write(std::string_view("resizes")); }
  std::unique_ptr<RunningRecipe> start(RecipeContext& c,
                                       std::function<void(std::string)> emit) override {
    // Owns the connection to the event bus, so the events stop when the running recipe is dropped.
    struct Running final : RunningRecipe {
      std::unique_ptr<EventBus::Connection> connection;
    };
    auto r = std::make_unique<Running>();
    // The handler keeps its own copy of emit, since it is called long after start has returned.
    r->connection = c.events.subscribe([emit](const Event& e, Status) {
      if (const auto* w = std::get_if<window::Event>(&e))
        if (const auto* s = std::get_if<window::Resized>(w))
          emit(std::to_string(s->width) + "x" + std::to_string(s->height));
    });
    return r;
  }
};

TEST(Subscription, CustomRecipesReceiveWindowEvents) {
  test::Effects<std::string> fx;
  fx.subscribe(Subscription<std::string>::from_recipe(std::make_shared<Resizes>()));
  fx.publish(window::Event{window::Resized{800, 600}});
  EXPECT_EQ(fx.take(), std::vector<std::string>{"800x600"});
  fx.subscribe({});
  // Nothing is subscribed any more, so this event must leave no message.
  fx.publish(window::Event{window::Resized{1, 1}});
  EXPECT_TRUE(fx.take().empty());
}

}  // namespace

#include "ui/runtime/task_set.hpp"

namespace {

asio::awaitable<std::vector<int>> collect_in_completion_order() {
  ui::TaskSet<int> set(co_await asio::this_coro::executor);
  set.spawn(slow_number(3s, 3));
  set.spawn(slow_number(1s, 1));
  set.spawn(slow_number(2s, 2));
  // Once every spawned task has been handed out, next gives no value and the loop ends.
  std::vector<int> order;
  while (auto v = co_await set.next()) order.push_back(*v);
  co_return order;
}

TEST(TaskSet, ResultsInCompletionOrder) {
  test::Effects<std::vector<int>> fx;
  fx.start(Command<std::vector<int>>::perform(collect_in_completion_order(),
                                              [](std::vector<int> v) { return v; }));
  // The tasks wait side by side, so 3 s is enough for all of them; one after another they would
  // need 6 s.
  fx.advance(3s);
  EXPECT_EQ(fx.take(), (std::vector<std::vector<int>>{{1, 2, 3}}));
}

// Counts the tasks that got past their wait; a cancelled one never reaches the increment.
std::atomic<int> finished_late{0};
asio::awaitable<int> counts_when_done(std::chrono::nanoseconds wait) {
  co_await delay(wait);
  ++finished_late;
  co_return 0;
}

// The first result wins; dropping the set cancels the slower task.
asio::awaitable<int> first_of_two() {
  ui::TaskSet<int> set(co_await asio::this_coro::executor);
  set.spawn(slow_number(1s, 1));
  set.spawn(counts_when_done(5s));
  // The result is taken at 1 s, then the set goes out of scope and cancels the task that still has
  // 4 s to wait. The -1 would stand for a set with nothing left to give.
  co_return (co_await set.next()).value_or(-1);
}

TEST(TaskSet, DroppingCancelsTheRest) {
  test::Effects<int> fx;
  fx.start(Command<int>::perform(first_of_two(), [](int v) { return v; }));
  fx.advance(1s);
  EXPECT_EQ(fx.take(), std::vector<int>{1});
  // Well past the 5 s of the slower task, so a count of zero means that it was cancelled and not
  // merely late.
  fx.advance(10s);
  EXPECT_EQ(finished_late, 0);
}

}  // namespace
