#include "ui/subscription.hpp"

#include <atomic>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/strand.hpp>

#include "ui/coroutine_subscription.hpp"
#include "ui/perform.hpp"
#include "ui/runtime/asio.hpp"

namespace ui {

std::unique_ptr<EventBus::Connection> EventBus::subscribe(Handler handler,
                                                          std::function<void()> on_close) {
  std::size_t id = next_id_++;
  entries_.push_back({id, std::move(handler), std::move(on_close)});
  return std::make_unique<Connection>(*this, id);
}

void EventBus::publish(const Event& event, Status status, bool text_input_focused) {
  if (closed_) return;
  text_input_focused_ = text_input_focused;
  for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].handler(event, status);
  text_input_focused_ = false;
}

void EventBus::close() {
  if (closed_) return;
  closed_ = true;
  auto entries = std::move(entries_);
  entries_.clear();
  for (auto& e : entries)
    if (e.on_close) e.on_close();
}

void EventBus::remove(std::size_t id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

namespace detail {
namespace {

class Listening final : public RunningRecipe {
 public:
  explicit Listening(std::unique_ptr<EventBus::Connection> c) : connection_(std::move(c)) {}

 private:
  std::unique_ptr<EventBus::Connection> connection_;
};

struct StopState {
  std::atomic<bool> stopped{false};
  asio::cancellation_signal signal;
};

// A coroutine on its own strand, cancelled when the handle goes.
class Spawned final : public RunningRecipe {
 public:
  Spawned(std::shared_ptr<StopState> state, asio::strand<asio::any_io_executor> strand)
      : state_(std::move(state)), strand_(std::move(strand)) {}
  ~Spawned() override {
    state_->stopped = true;
    try {
      asio::post(strand_, [state = state_] { state->signal.emit(asio::cancellation_type::all); });
    } catch (const std::exception&) {
      // Without the wake-up the stream still ends, at its next tick: it is marked stopped.
    }
  }

 private:
  std::shared_ptr<StopState> state_;
  asio::strand<asio::any_io_executor> strand_;
};

asio::awaitable<void> tick(std::chrono::nanoseconds period, std::function<void(Instant)> emit,
                           std::shared_ptr<StopState> state) {
  auto& core = core_of(co_await asio::this_coro::executor);
  Instant next = core.now();
  try {
    while (!state->stopped) {
      next += std::chrono::duration_cast<Instant::duration>(period);
      co_await core.wait_until(next);
      if (state->stopped) break;
      emit(next);
    }
  } catch (const boost::system::system_error&) {
    // Cancelled: the recipe was dropped or the run time is stopping.
  }
}

class Every final : public Recipe<Instant> {
 public:
  explicit Every(std::chrono::nanoseconds period) : period_(period) {}
  void hash(Hasher& h) const override {
    h.write(std::uint64_t{0x6576657279});  // "every"
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(period_);
    h.write(static_cast<std::uint64_t>(seconds.count()));
    h.write(static_cast<std::uint32_t>((period_ - seconds).count()));
  }
  std::unique_ptr<RunningRecipe> start(RecipeContext& c,
                                       std::function<void(Instant)> emit) override {
    auto state = std::make_shared<StopState>();
    auto strand = asio::make_strand(c.runtime.core().executor());
    asio::co_spawn(strand, tick(period_, std::move(emit), state),
                   asio::bind_cancellation_slot(state->signal.slot(), asio::detached));
    return std::make_unique<Spawned>(state, strand);
  }

 private:
  std::chrono::nanoseconds period_;
};

}  // namespace

std::unique_ptr<RunningRecipe> spawn_stream(RecipeContext& context,
                                            std::function<asio::awaitable<void>()> body) {
  auto state = std::make_shared<StopState>();
  auto strand = asio::make_strand(context.runtime.core().executor());
  // The completion handler keeps the signal alive until the coroutine ends: the coroutine clears
  // its slot on every completion, so the signal must outlive the handle that emits it. A stream
  // that ends by throwing after it was dropped was cancelled; before that, it failed.
  asio::co_spawn(strand, std::move(body),
                 asio::bind_cancellation_slot(state->signal.slot(),
                                              [state](const std::exception_ptr& failure) {
                                                if (failure && !state->stopped)
                                                  report_failure(failure);
                                              }));
  return std::make_unique<Spawned>(state, strand);
}

std::unique_ptr<RunningRecipe> EventRecipeBase::listen(RecipeContext& context,
                                                       EventBus::Handler handler) {
  return std::make_unique<Listening>(context.events.subscribe(std::move(handler)));
}

}  // namespace detail

Subscription<Instant> every(std::chrono::nanoseconds period) {
  // A zero or negative period would spin: one millisecond is the shortest.
  period = std::max(period, std::chrono::nanoseconds(std::chrono::milliseconds(1)));
  return Subscription<Instant>::from_recipe(std::make_shared<detail::Every>(period));
}

}  // namespace ui
