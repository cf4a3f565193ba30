#pragma once
// Coroutine helpers on the run time: spawning tasks, delays on the run time's clock, blocking
// work on the pool, bounded channels. Only code that writes asynchronous tasks includes this.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

#include "ui/runtime/runtime.hpp"

namespace ui {

namespace asio = boost::asio;

namespace detail {

struct RuntimeCore {
  virtual ~RuntimeCore() = default;
  virtual asio::any_io_executor executor() = 0;
  virtual asio::thread_pool& blocking_pool() = 0;
  virtual Instant now() const = 0;
  virtual asio::awaitable<void> wait_until(Instant deadline) = 0;
  virtual void task_started() = 0;
  virtual void task_finished() = 0;
  virtual void blocking_started() = 0;
  virtual void blocking_finished() = 0;
  virtual bool stopped() const = 0;
};

// The run time that owns the executor a coroutine runs on.
RuntimeCore& core_of(const asio::any_io_executor& executor);

}  // namespace detail

// A bounded channel (capacity given at construction) between tasks, safe across the worker
// threads.
template <class T>
using Channel = asio::experimental::concurrent_channel<void(boost::system::error_code, T)>;

// Waits on the run time's clock (the manual clock in tests).
asio::awaitable<void> delay(std::chrono::nanoseconds duration);
asio::awaitable<void> wait_until(Instant deadline);
asio::awaitable<Instant> now();

// Runs `f` on the blocking pool and resumes on the task's executor with its result; an
// exception thrown by `f` is rethrown in the task.
template <class F>
asio::awaitable<std::invoke_result_t<F&>> blocking(F f) {
  using R = std::invoke_result_t<F&>;
  auto executor = co_await asio::this_coro::executor;
  auto& core = detail::core_of(executor);
  core.blocking_started();
  struct Done {
    detail::RuntimeCore* core;
    ~Done() { core->blocking_finished(); }
  } done{&core};
  std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> result{};
  std::exception_ptr error;
  co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
      [&](auto handler) {
        asio::post(core.blocking_pool(), [&, handler = std::move(handler)]() mutable {
          try {
            if constexpr (std::is_void_v<R>) {
              f();
            } else {
              result.emplace(f());
            }
          } catch (...) {
            error = std::current_exception();
          }
          auto back = asio::get_associated_executor(handler);
          asio::post(back, std::move(handler));
        });
      },
      asio::use_awaitable);
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<R>) co_return std::move(*result);
}

}  // namespace ui
