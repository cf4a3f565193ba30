#include "src/app/coroutine_recipe.hpp"

#include <atomic>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/system_error.hpp>
#include <exception>

#include "ui/runtime/asio.hpp"

namespace app::detail {

namespace {

namespace asio = boost::asio;

struct StopState {
  asio::cancellation_signal signal;
};

class Spawned final : public ui::RunningRecipe {
 public:
  Spawned(std::shared_ptr<StopState> state, asio::strand<asio::any_io_executor> strand)
      : state_(std::move(state)), strand_(std::move(strand)) {}
  ~Spawned() override {
    asio::post(strand_, [state = state_] { state->signal.emit(asio::cancellation_type::all); });
  }

 private:
  std::shared_ptr<StopState> state_;
  asio::strand<asio::any_io_executor> strand_;
};

asio::awaitable<void> guarded(std::function<asio::awaitable<void>()> body) {
  try {
    co_await body();
  } catch (const boost::system::system_error&) {
    // Cancelled: no longer declared, or the run time is stopping.
  }
}

}  // namespace

std::unique_ptr<ui::RunningRecipe> spawn_stream(ui::RecipeContext& context,
                                                std::function<asio::awaitable<void>()> body) {
  auto state = std::make_shared<StopState>();
  auto strand = asio::make_strand(context.runtime.core().executor());
  // The completion handler keeps the signal alive until the coroutine ends: the coroutine clears
  // its slot on every completion, so the signal must outlive the handle that emits it.
  asio::co_spawn(
      strand, guarded(std::move(body)),
      asio::bind_cancellation_slot(state->signal.slot(), [state](const std::exception_ptr&) {}));
  return std::make_unique<Spawned>(state, strand);
}

}  // namespace app::detail
