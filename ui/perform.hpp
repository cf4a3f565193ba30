#pragma once
// Command::perform: an asio awaitable run on the run time, its result mapped to a message.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <cstdio>
#include <exception>

#include "ui/command.hpp"
#include "ui/runtime/asio.hpp"

namespace ui {
namespace detail {

// Says on stderr what ended a task or a subscription's stream by throwing; an aborted operation
// (the run time stopping) is no failure and says nothing.
void report_failure(const std::exception_ptr& failure);
// Runs a task to its end; a task that throws is reported and dropped, never fatal.
asio::awaitable<void> guarded(asio::awaitable<void> task, RuntimeCore& core);
void spawn_task(Runtime& runtime, asio::awaitable<void> task);

template <class M, class A, class F>
asio::awaitable<void> run_and_map(std::shared_ptr<A> task, F mapper,
                                  std::function<void(M)> deliver) {
  using T = typename A::value_type;
  if constexpr (std::is_void_v<T>) {
    co_await std::move(*task);
    deliver(mapper());
  } else {
    T result = co_await std::move(*task);
    deliver(mapper(std::move(result)));
  }
}

}  // namespace detail

template <class M>
template <class Awaitable, class F>
Command<M> Command<M>::perform(Awaitable task, F mapper) {
  auto holder = std::make_shared<Awaitable>(std::move(task));
  Command<M> c;
  c.push([holder, mapper = std::move(mapper)](Runtime& rt, std::function<void(M)> deliver) {
    detail::spawn_task(rt, detail::run_and_map<M>(holder, mapper, std::move(deliver)));
  });
  return c;
}

}  // namespace ui
