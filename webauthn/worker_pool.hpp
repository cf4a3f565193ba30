#pragma once
// The worker threads of one security-key attempt. The platform call blocks until the user acts, so
// it never runs on a thread of the async run time.
//
// A task handed to the pool comes with a handle that delivers its result. A task whose handle is
// gone before a worker takes it does not run. When the last copy of the pool is dropped, every
// worker is told to stop; a worker ends after the task it is running.
#include <atomic>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "webauthn/latch.hpp"

namespace webauthn {

namespace detail {
struct PoolQueue;
// Worker threads alive in the process, over all pools (tests watch them end).
extern std::atomic<std::size_t> live_workers;
}  // namespace detail

template <class T>
struct TaskHandle {
  Latch<T> result;
};

class WorkerPool {
 public:
  // At least one worker; fails with the system's text when a thread cannot be started (the
  // workers started so far are stopped).
  static std::expected<WorkerPool, std::string> create(std::size_t workers);

  // The processors of this machine, at least one.
  static std::size_t processor_count();

  template <class T>
  std::shared_ptr<TaskHandle<T>> submit(std::function<T()> task) const {
    auto handle = std::make_shared<TaskHandle<T>>();
    enqueue([weak = std::weak_ptr<TaskHandle<T>>(handle), task = std::move(task),
             pool = std::weak_ptr<Stopper>(stopper_)]() {
      auto running = weak.lock();
      if (!running) return;     // nobody waits for it any more
      auto keep = pool.lock();  // the pool stays up while its task runs
      running->result.set(task());
    });
    return handle;
  }

 private:
  // Sends the stop messages when the last copy of the pool goes.
  struct Stopper {
    std::shared_ptr<detail::PoolQueue> queue;
    std::size_t workers = 0;
    ~Stopper();
  };
  explicit WorkerPool(std::shared_ptr<Stopper> stopper) : stopper_(std::move(stopper)) {}
  void enqueue(std::function<void()> task) const;

  std::shared_ptr<Stopper> stopper_;
};

}  // namespace webauthn
