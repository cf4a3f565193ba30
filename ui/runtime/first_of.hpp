#pragma once
// Races two tasks: the first to deliver a value wins, and the other is cancelled and dropped at
// once, without waiting for it (a task stuck in blocking work ends on its own later and its
// result is discarded). When both are ready in the same pass, the first argument wins. A task
// that fails does not win; when both fail, the race fails with operation_aborted.
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include "ui/runtime/asio.hpp"
#include "ui/runtime/task_set.hpp"

namespace ui {

template <class T>
asio::awaitable<T> first_of(asio::awaitable<T> first, asio::awaitable<T> second) {
  TaskSet<T> race(co_await asio::this_coro::executor, 2);
  race.spawn(std::move(first));
  race.spawn(std::move(second));
  std::optional<T> winner = co_await race.next();
  if (!winner) throw boost::system::system_error(asio::error::operation_aborted);
  co_return std::move(*winner);
  // Leaving drops the set, which cancels the task still running.
}

}  // namespace ui
