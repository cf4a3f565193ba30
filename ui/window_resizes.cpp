/*
 * Reports each window resize at once and, when no newer one follows within the settling time, the
 * same size again marked settled. Each resize event bumps a counter and spawns a coroutine that
 * waits and then compares its own number with it. The event handler, the waits and the running
 * stream share one ResizeState, so a wait that outlives the stream still has valid state to look
 * at.
 */
#include "ui/window_resizes.hpp"

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <memory>

#include "ui/runtime/asio.hpp"

namespace ui {
namespace {

struct ResizeState {
  std::function<void(WindowResize)> emit;
  std::chrono::nanoseconds settle;
  // Bumped by every resize: a settling wait reports only when no resize came after its own.
  std::atomic<std::uint64_t> generation{0};
  std::atomic<bool> stopped{false};
};

asio::awaitable<void> settle_after(std::shared_ptr<ResizeState> state, std::uint64_t generation,
                                   WindowResize size) {
  try {
    co_await delay(state->settle);
  } catch (const boost::system::system_error&) {
    co_return;  // the run time is stopping
  }
  // After three quick resizes the counter is 3: the waits numbered 1 and 2 end silently, and only
  // the third reports.
  if (state->stopped || state->generation != generation) co_return;
  size.settled = true;
  state->emit(size);
}

class Running final : public RunningRecipe {
 public:
  Running(std::shared_ptr<ResizeState> state, std::unique_ptr<EventBus::Connection> connection)
      : state_(std::move(state)), connection_(std::move(connection)) {}
  // Waits under way are not cancelled; they find this flag when they wake and emit nothing.
  ~Running() override { state_->stopped = true; }

 private:
  std::shared_ptr<ResizeState> state_;
  std::unique_ptr<EventBus::Connection> connection_;
};

class Resizes final : public Recipe<WindowResize> {
 public:
  explicit Resizes(std::chrono::nanoseconds settle) : settle_(settle) {}
  void hash(Hasher& h) const override {
    h.write(std::uint64_t{0x726573697a6573});  // "resizes"
    h.write(static_cast<std::int64_t>(settle_.count()));
  }
  std::unique_ptr<RunningRecipe> start(RecipeContext& c,
                                       std::function<void(WindowResize)> emit) override {
    auto state = std::make_shared<ResizeState>();
    state->emit = std::move(emit);
    state->settle = settle_;
    auto executor = c.runtime.core().executor();
    auto connection = c.events.subscribe([state, executor](const Event& event, Status) {
      const auto* w = std::get_if<window::Event>(&event);
      const auto* resized = w ? std::get_if<window::Resized>(w) : nullptr;
      if (resized == nullptr) return;
      const WindowResize size{resized->width, resized->height, false};
      // The number is taken before emit, so a resize arriving during that call already outdates
      // this one.
      const std::uint64_t generation = ++state->generation;
      state->emit(size);
      asio::co_spawn(executor, settle_after(state, generation, size), asio::detached);
    });
    return std::make_unique<Running>(std::move(state), std::move(connection));
  }

 private:
  std::chrono::nanoseconds settle_;
};

}  // namespace

Subscription<WindowResize> window_resizes(std::chrono::nanoseconds settle) {
  return Subscription<WindowResize>::from_recipe(std::make_shared<Resizes>(settle));
}

}  // namespace ui
