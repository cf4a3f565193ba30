/*
 * Runs tasks on detached threads that share one first-in, first-out queue. Nothing joins the
 * threads: each holds its own reference to the queue, so it can drain messages after the pool is
 * gone. Shutdown travels through the same queue, behind tasks already submitted.
 */
#include "webauthn/worker_pool.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/thread_start.hpp"

namespace webauthn {
namespace detail {

std::atomic<std::size_t> live_workers{0};

// Messages to the workers: a task, or (empty) an order to stop.
struct PoolQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::optional<std::function<void()>>> messages;

  void push(std::optional<std::function<void()>> message) {
    {
      std::lock_guard lock(mutex);
      messages.push_back(std::move(message));
    }
    ready.notify_one();
  }
  std::optional<std::function<void()>> pop() {
    std::unique_lock lock(mutex);
    // The predicate covers messages pushed before the wait began, and spurious wake-ups.
    ready.wait(lock, [&] { return !messages.empty(); });
    auto message = std::move(messages.front());
    messages.pop_front();
    return message;
  }
};

namespace {
void work(std::shared_ptr<PoolQueue> queue) {
  platform::on_thread_start();
  while (auto task = queue->pop()) (*task)();
  --live_workers;
}
}  // namespace

}  // namespace detail

WorkerPool::Stopper::~Stopper() {
  // A worker leaves after one empty message, so each needs its own. This may run on a worker
  // thread, which is fine because it only pushes.
  for (std::size_t i = 0; i < workers; ++i) queue->push(std::nullopt);
}

std::expected<WorkerPool, std::string> WorkerPool::create(std::size_t workers) {
  auto stopper = std::make_shared<Stopper>();
  stopper->queue = std::make_shared<detail::PoolQueue>();
  for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1); ++i) {
    try {
      ++detail::live_workers;
      std::thread(detail::work, stopper->queue).detach();
      // Counted only after a successful start: if the third of four fails, two stop messages go
      // out.
      ++stopper->workers;
    } catch (const std::system_error& e) {
      --detail::live_workers;
      return std::unexpected(std::string(e.what()));  // the stopper stops those started
    }
  }
  return WorkerPool(std::move(stopper));
}

std::size_t WorkerPool::processor_count() {
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
}

void WorkerPool::enqueue(std::function<void()> task) const {
  stopper_->queue->push(std::move(task));
}

}  // namespace webauthn
