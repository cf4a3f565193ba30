#include "data/stream/snapshot_task.hpp"

#include <algorithm>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <exception>
#include <mutex>
#include <unordered_map>

#include "data/snapshot.hpp"

namespace stream {
namespace {

namespace asio = boost::asio;

data::SnapshotFetch fetch_of(Topic topic) {
  switch (topic) {
    case Topic::Trades:
      return data::fetched_trades;
    case Topic::Candles:
      return data::fetched_candles;
    case Topic::OrderBook:
      return data::fetched_order_book;
    case Topic::Spread:
      return data::fetched_spread;
    case Topic::Summary:
      return data::fetched_summary;
    case Topic::Liquidity:
      return data::fetched_liquidity;
  }
  return data::fetched_trades;
}

asio::awaitable<bool> abandoned() {
  auto state = co_await asio::this_coro::cancellation_state;
  co_return state.cancelled() != asio::cancellation_type::none;
}

// Parameters by value: the coroutine owns its addresses, identity copy, market and sender. A
// refused session is not asked again: the program signs out on it.
asio::awaitable<void> fetch_and_send(data::SnapshotFetch fetch,
                                     data::environment::Addresses addresses,
                                     data::ClientIdentity identity, data::MarketId market,
                                     CommandSender sender, Timing timing) {
  auto wait = timing.snapshot_retry_first;
  for (;;) {
    auto fetching = fetch(addresses, identity, market);
    data::Fetched fetched = co_await std::move(fetching);
    const bool again = data::snapshot_outcome(fetched) == data::SnapshotOutcome::Failed;
    auto sending = sender.send(StreamCommand::Fetched{std::move(fetched)});
    if (!co_await std::move(sending) || !again) co_return;
    Timer timer(co_await asio::this_coro::executor, timing.clock);
    const auto retry_at = timer.now() + wait;
    while (timer.now() < retry_at) {
      auto waiting = timer.wait_until(retry_at);
      co_await std::move(waiting);
      auto checking = abandoned();
      if (co_await std::move(checking)) co_return;
    }
    wait = std::min(2 * wait, timing.snapshot_retry_limit);
  }
}

// One fetch: its strand, and the signal that abandons it (emitted on that strand only, as
// cancellation is not thread-safe).
struct Task {
  explicit Task(const asio::any_io_executor& executor) : strand(asio::make_strand(executor)) {}
  asio::strand<asio::any_io_executor> strand;
  asio::cancellation_signal abandon;
};

void abandon(const std::vector<std::shared_ptr<Task>>& tasks) {
  for (const auto& task : tasks)
    asio::post(task->strand, [task] { task->abandon.emit(asio::cancellation_type::terminal); });
}

}  // namespace

struct SnapshotTasks::Running {
  std::mutex mutex;
  bool stopped = false;
  std::unordered_map<TopicPair, std::shared_ptr<Task>, TopicPairHash> tasks;
};

SnapshotTasks::SnapshotTasks(asio::any_io_executor executor, data::environment::Addresses addresses,
                             CommandSender sender, const Timing& timing)
    : executor_(std::move(executor)),
      addresses_(std::move(addresses)),
      sender_(std::move(sender)),
      timing_(timing),
      running_(std::make_shared<Running>()) {}

// Stopping posts each task's abandon signal to the task's own strand, which lives as long as the
// task: what could throw here is a failed lock or allocation, and ending the program then is right.
SnapshotTasks::~SnapshotTasks() { stop(); }  // NOLINT(bugprone-exception-escape)

void SnapshotTasks::start(const data::ClientIdentity& identity,
                          const std::vector<TopicPair>& pairs) {
  std::vector<std::shared_ptr<Task>> replaced;
  {
    std::lock_guard lock(running_->mutex);
    if (running_->stopped) return;
    for (const TopicPair& pair : pairs) {
      auto task = std::make_shared<Task>(executor_);
      auto& slot = running_->tasks[pair];
      if (slot) replaced.push_back(std::move(slot));
      slot = task;
      // The handler keeps the task, and with it the signal its slot belongs to, until the end.
      auto done = [running = std::weak_ptr<Running>(running_), pair, task](std::exception_ptr) {
        auto alive = running.lock();
        if (!alive) return;
        std::lock_guard lock(alive->mutex);
        auto it = alive->tasks.find(pair);
        if (it != alive->tasks.end() && it->second == task) alive->tasks.erase(it);
      };
      asio::co_spawn(
          task->strand,
          fetch_and_send(fetch_of(pair.topic), addresses_, identity, pair.market, sender_, timing_),
          asio::bind_cancellation_slot(task->abandon.slot(), std::move(done)));
    }
  }
  abandon(replaced);
}

void SnapshotTasks::drop(const std::vector<TopicPair>& pairs) {
  std::vector<std::shared_ptr<Task>> dropped;
  {
    std::lock_guard lock(running_->mutex);
    for (const TopicPair& pair : pairs)
      if (auto it = running_->tasks.find(pair); it != running_->tasks.end()) {
        dropped.push_back(std::move(it->second));
        running_->tasks.erase(it);
      }
  }
  abandon(dropped);
}

void SnapshotTasks::stop() {
  std::vector<std::shared_ptr<Task>> tasks;
  {
    std::lock_guard lock(running_->mutex);
    running_->stopped = true;
    for (auto& [pair, task] : running_->tasks) tasks.push_back(std::move(task));
    running_->tasks.clear();
  }
  abandon(tasks);
}

}  // namespace stream
