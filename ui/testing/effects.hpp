#pragma once
// Runs an application's commands and subscriptions on a manual clock: nothing happens until the
// test advances time or lets ready work run, and the messages are collected in order.
#include <mutex>
#include <vector>

#include "ui/command.hpp"
#include "ui/subscription.hpp"

namespace ui::test {

template <class M>
class Effects {
 public:
  Effects()
      : runtime_(Runtime::create({.threads = 1, .blocking_threads = 1, .manual = true}).value()),
        tracker_({*runtime_, bus_}, [this](M m) {
          std::lock_guard lock(mutex_);
          messages_.push_back(std::move(m));
        }) {}
  ~Effects() {
    tracker_.clear();
    runtime_->shutdown();
  }

  void start(Command<M> command) {
    for (auto& task : command.take())
      task(*runtime_, [this](M m) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(m));
      });
    runtime_->run_until_idle();
  }
  // Diffs the running recipes against `subscription`, as the runner does after an update.
  void subscribe(const Subscription<M>& subscription) {
    tracker_.update(subscription);
    runtime_->run_until_idle();
  }
  void advance(std::chrono::nanoseconds by) { runtime_->advance(by); }
  void settle() { runtime_->run_until_idle(); }
  void publish(const Event& event, Status status = Status::Ignored,
               bool text_input_focused = false) {
    bus_.publish(event, status, text_input_focused);
    runtime_->run_until_idle();
  }
  // Hands a batch the view has routed to the subscriptions, as the runner does after the
  // widgets.
  void publish(const std::vector<Event>& events, const std::vector<Routed>& routed) {
    for (std::size_t i = 0; i < events.size() && i < routed.size(); ++i)
      bus_.publish(events[i], routed[i].status, routed[i].text_input_focused);
    runtime_->run_until_idle();
  }

  std::vector<M> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
  }
  std::vector<std::uint64_t> running() const { return tracker_.running(); }
  Runtime& runtime() { return *runtime_; }
  EventBus& bus() { return bus_; }

 private:
  std::unique_ptr<Runtime> runtime_;
  EventBus bus_;
  std::mutex mutex_;
  std::vector<M> messages_;
  SubscriptionTracker<M> tracker_;
};

}  // namespace ui::test
