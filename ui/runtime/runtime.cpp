/*
 * Drives coroutines on one io_context, either on worker threads against the steady clock or, in
 * manual mode, on the thread that calls run_until_idle(), against a clock that advance() moves. A
 * coroutine carries just its executor, so delay(), wait_until() and now() reach the clock through
 * core_of(), which looks up a service registered in the io_context. Manual waits park a timer in
 * waiters_, and advance() cancels those that are due. Counters of tasks and blocking work show
 * what is still outstanding.
 */
#include "ui/runtime/runtime.hpp"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/thread_pool.hpp"
#include "platform/thread_start.hpp"
#include "ui/runtime/asio.hpp"

namespace ui {
namespace detail {
namespace {

// Finds the run time from any executor of its io_context.
struct CoreService : asio::execution_context::service {
  using key_type = CoreService;
  static inline asio::execution_context::id id;  // NOLINT(bugprone-throwing-static-initialization)
  explicit CoreService(asio::execution_context& ctx) : service(ctx) {}
  void shutdown() override {}
  RuntimeCore* core = nullptr;
};

class RuntimeImpl final : public RuntimeCore {
 public:
  explicit RuntimeImpl(const Runtime::Options& options)
      : manual_(options.manual), blocking_(std::max(1u, options.blocking_threads)) {
    // Set before the workers start, so a coroutine running on them finds its core through
    // core_of().
    asio::use_service<CoreService>(io_).core = this;
    if (!manual_) {
      // Without this guard run() would return on the workers as soon as the context ran out of
      // work.
      work_.emplace(io_.get_executor());
      for (unsigned i = 0; i < std::max(1u, options.threads); ++i)
        threads_.emplace_back([this] {
          platform::on_thread_start();
          io_.run();
        });
    }
  }
  ~RuntimeImpl() override { shutdown(); }

  void shutdown() {
    // Runtime::shutdown() and both destructors lead here; the exchange lets the first call
    // through. A worker must not call it, as it would join itself.
    if (stopped_.exchange(true)) return;
    work_.reset();
    io_.stop();
    for (auto& t : threads_) t.join();
    threads_.clear();
    // Joined after the workers: a blocking job that ends now still posts to io_, which exists but
    // no longer runs handlers.
    blocking_.stop_and_join();
  }

  asio::any_io_executor executor() override { return io_.get_executor(); }
  asio::thread_pool& blocking_pool() override { return blocking_.pool(); }
  bool stopped() const override { return stopped_; }
  bool manual() const { return manual_; }

  Instant now() const override {
    if (!manual_) return std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    return manual_now_;
  }

  asio::awaitable<void> wait_until(Instant deadline) override {
    auto executor = co_await asio::this_coro::executor;
    if (!manual_) {
      asio::steady_timer timer(executor, deadline);
      co_await timer.async_wait(asio::use_awaitable);
      co_return;
    }
    while (now() < deadline) {
      // Never expires by itself; a cancel ends the wait, from advance() or from the task's own
      // cancellation.
      asio::steady_timer timer(executor, Instant::max());
      std::multimap<Instant, asio::steady_timer*>::iterator entry;
      {
        std::lock_guard lock(mutex_);
        entry = waiters_.emplace(deadline, &timer);
      }
      boost::system::error_code ec;
      co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      {
        std::lock_guard lock(mutex_);
        waiters_.erase(entry);
      }
      // Both kinds of cancel end the wait with the same swallowed error, so the cancellation state
      // tells them apart. A plain wake-up checks the clock again.
      auto state = co_await asio::this_coro::cancellation_state;
      if (state.cancelled() != asio::cancellation_type::none)
        throw boost::system::system_error(asio::error::operation_aborted);
    }
  }

  void advance(std::chrono::nanoseconds by) {
    {
      std::lock_guard lock(mutex_);
      manual_now_ += std::chrono::duration_cast<Instant::duration>(by);
      // Entries stay in the map here; each waiter erases its own once it resumes, after the lock
      // is released. With a 10 ms tick and an advance from 0 to 30 ms, the wait for 10 wakes,
      // those for 20 and 30 return without suspending, and the one for 40 parks.
      for (auto it = waiters_.begin(); it != waiters_.end() && it->first <= manual_now_; ++it)
        it->second->cancel();
    }
    run_until_idle();
  }

  std::size_t run_until_idle() {
    std::size_t total = 0;
    while (true) {
      if (io_.stopped()) io_.restart();
      std::size_t n = io_.poll();
      total += n;
      if (n > 0) continue;
      // blocking() lowers this count when its coroutine leaves, not when the pool job ends, so
      // zero means the results have been picked up.
      if (blocking_in_flight_ == 0) break;
      // Work on the blocking pool will post its result back; wait for it briefly.
      if (io_.stopped()) io_.restart();
      total += io_.run_one_for(std::chrono::milliseconds(5));
    }
    return total;
  }

  void task_started() override { ++tasks_; }
  void task_finished() override { --tasks_; }
  void blocking_started() override { ++blocking_in_flight_; }
  void blocking_finished() override { --blocking_in_flight_; }
  std::size_t tasks() const { return tasks_; }

 private:
  bool manual_;
  std::atomic<bool> stopped_{false};
  std::atomic<std::size_t> tasks_{0};
  std::atomic<std::size_t> blocking_in_flight_{0};
  mutable std::mutex mutex_;
  Instant manual_now_{};
  // Points to timers inside suspended wait_until() frames, ordered by deadline; equal deadlines
  // may coexist.
  std::multimap<Instant, asio::steady_timer*> waiters_;
  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::vector<std::thread> threads_;
  platform::ThreadPool blocking_;
};

}  // namespace

// The executor must come from a RuntimeImpl's io_context, strands included: on another context
// use_service would create a service whose core is null.
RuntimeCore& core_of(const asio::any_io_executor& executor) {
  auto& context = asio::query(executor, asio::execution::context);
  return *asio::use_service<CoreService>(context).core;
}

}  // namespace detail

Runtime::Runtime(std::unique_ptr<detail::RuntimeCore> core) : core_(std::move(core)) {}
Runtime::~Runtime() { shutdown(); }

std::expected<std::unique_ptr<Runtime>, std::string> Runtime::create(Options options) {
  try {
    return std::unique_ptr<Runtime>(new Runtime(std::make_unique<detail::RuntimeImpl>(options)));
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

// The cast holds because create() builds the core of every Runtime as a RuntimeImpl.
static detail::RuntimeImpl& impl(detail::RuntimeCore& core) {
  return static_cast<detail::RuntimeImpl&>(core);
}

bool Runtime::manual() const { return impl(*core_).manual(); }
Instant Runtime::now() const { return core_->now(); }
void Runtime::advance(std::chrono::nanoseconds by) { impl(*core_).advance(by); }
std::size_t Runtime::run_until_idle() { return impl(*core_).run_until_idle(); }
std::size_t Runtime::tasks_in_flight() const { return impl(*core_).tasks(); }
void Runtime::shutdown() { impl(*core_).shutdown(); }

// The deadline counts from when the coroutine first runs, not from the call that made it.
asio::awaitable<void> delay(std::chrono::nanoseconds duration) {
  auto& core = detail::core_of(co_await asio::this_coro::executor);
  co_await core.wait_until(core.now() + std::chrono::duration_cast<Instant::duration>(duration));
}

asio::awaitable<void> wait_until(Instant deadline) {
  auto& core = detail::core_of(co_await asio::this_coro::executor);
  co_await core.wait_until(deadline);
}

asio::awaitable<Instant> now() {
  auto& core = detail::core_of(co_await asio::this_coro::executor);
  co_return core.now();
}

}  // namespace ui
