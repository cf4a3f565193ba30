#include "ui/perform.hpp"

#include <boost/asio/strand.hpp>

namespace ui::detail {

void report_failure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const boost::system::system_error& e) {
    if (e.code() != asio::error::operation_aborted)
      std::fprintf(stderr, "task failed: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "task failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "task failed: unknown exception\n");
  }
}

asio::awaitable<void> guarded(asio::awaitable<void> task, RuntimeCore& core) {
  struct Count {
    RuntimeCore* core;
    ~Count() { core->task_finished(); }
  } count{&core};
  try {
    co_await std::move(task);
  } catch (...) {
    report_failure(std::current_exception());
  }
}

void spawn_task(Runtime& runtime, asio::awaitable<void> task) {
  auto& core = runtime.core();
  if (core.stopped()) return;
  core.task_started();
  // Each task runs on a strand of its own, which whatever it spawns on its executor shares. A
  // parallel group cancels the other operations from the thread where one completed, and asio's
  // cancellation slots are not safe across threads: on the bare multi-threaded context the
  // signal reached a sibling whose completion was clearing the same slot on another worker.
  asio::co_spawn(asio::make_strand(core.executor()), guarded(std::move(task), core),
                 asio::detached);
}

}  // namespace ui::detail
