#include "data/stream/snapshot_task.hpp"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <exception>
#include <list>
#include <mutex>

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

// Parameters by value: the coroutine owns its addresses, identity copy, market and sender.
asio::awaitable<void> fetch_and_send(data::SnapshotFetch fetch,
                                     data::environment::Addresses addresses,
                                     data::ClientIdentity identity, data::MarketId market,
                                     CommandSender sender) {
  auto fetching = fetch(std::move(addresses), std::move(identity), market);
  data::Fetched fetched = co_await std::move(fetching);
  auto sending = sender.send(StreamCommand::Fetched{std::move(fetched)});
  co_await std::move(sending);
}

// One fetch: its strand, and the signal that abandons it (emitted on that strand only, as
// cancellation is not thread-safe).
struct Task {
  explicit Task(const asio::any_io_executor& executor) : strand(asio::make_strand(executor)) {}
  asio::strand<asio::any_io_executor> strand;
  asio::cancellation_signal abandon;
};

}  // namespace

struct SnapshotTasks::Running {
  std::mutex mutex;
  bool stopped = false;
  std::list<std::shared_ptr<Task>> tasks;
};

SnapshotTasks::SnapshotTasks(asio::any_io_executor executor, data::environment::Addresses addresses,
                             CommandSender sender)
    : executor_(std::move(executor)),
      addresses_(std::move(addresses)),
      sender_(std::move(sender)),
      running_(std::make_shared<Running>()) {}

SnapshotTasks::~SnapshotTasks() { stop(); }

void SnapshotTasks::start(const data::ClientIdentity& identity,
                          const std::vector<TopicPair>& pairs) {
  std::lock_guard lock(running_->mutex);
  if (running_->stopped) return;
  for (const TopicPair& pair : pairs) {
    auto task = std::make_shared<Task>(executor_);
    auto entry = running_->tasks.insert(running_->tasks.end(), task);
    // The handler keeps the task, and with it the signal its slot belongs to, until the end.
    auto done = [running = std::weak_ptr<Running>(running_), entry, task](std::exception_ptr) {
      auto alive = running.lock();
      if (!alive) return;
      std::lock_guard lock(alive->mutex);
      if (!alive->stopped) alive->tasks.erase(entry);
    };
    asio::co_spawn(task->strand,
                   fetch_and_send(fetch_of(pair.topic), addresses_, identity, pair.market, sender_),
                   asio::bind_cancellation_slot(task->abandon.slot(), std::move(done)));
  }
}

void SnapshotTasks::stop() {
  std::list<std::shared_ptr<Task>> tasks;
  {
    std::lock_guard lock(running_->mutex);
    running_->stopped = true;
    tasks.swap(running_->tasks);
  }
  for (auto& task : tasks)
    asio::post(task->strand, [task] { task->abandon.emit(asio::cancellation_type::terminal); });
}

}  // namespace stream
