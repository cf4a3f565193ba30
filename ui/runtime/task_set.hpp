#pragma once
// A set of tasks running at once whose results are taken in completion order. Dropping the set
// cancels the tasks still running.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/strand.hpp>
#include <list>
#include <memory>
#include <optional>

#include "ui/runtime/asio.hpp"

namespace ui {

template <class T>
class TaskSet {
 public:
  explicit TaskSet(asio::any_io_executor executor, std::size_t capacity = 64)
      : state_(std::make_shared<State>(executor, capacity)) {}
  TaskSet(const TaskSet&) = delete;
  TaskSet& operator=(const TaskSet&) = delete;
  ~TaskSet() { cancel(); }

  void spawn(asio::awaitable<T> task) {
    auto& signal = state_->signals.emplace_back();
    ++pending_;
    asio::co_spawn(state_->strand, run(state_, std::move(task)),
                   asio::bind_cancellation_slot(signal.slot(), asio::detached));
  }

  // The next result to complete; nothing once every task has delivered (or failed).
  asio::awaitable<std::optional<T>> next() {
    while (pending_ > 0) {
      auto [ec, result] =
          co_await state_->results.async_receive(asio::as_tuple(asio::use_awaitable));
      --pending_;
      if (ec) co_return std::nullopt;
      if (result) co_return std::move(*result);
    }
    co_return std::nullopt;
  }

  std::size_t pending() const { return pending_; }

  void cancel() {
    asio::post(state_->strand, [state = state_] {
      for (auto& s : state->signals) s.emit(asio::cancellation_type::all);
    });
  }

 private:
  struct State {
    State(asio::any_io_executor executor, std::size_t capacity)
        : strand(asio::make_strand(executor)), results(executor, capacity) {}
    asio::strand<asio::any_io_executor> strand;
    // Empty for a task that failed or was cancelled.
    Channel<std::optional<T>> results;
    std::list<asio::cancellation_signal> signals;
  };

  static asio::awaitable<void> run(std::shared_ptr<State> state, asio::awaitable<T> task) {
    std::optional<T> result;
    try {
      result.emplace(co_await std::move(task));
    } catch (const std::exception&) {
      // A failed or cancelled task still counts as done.
    }
    co_await state->results.async_send({}, std::move(result), asio::as_tuple(asio::use_awaitable));
  }

  std::shared_ptr<State> state_;
  std::size_t pending_ = 0;
};

}  // namespace ui
