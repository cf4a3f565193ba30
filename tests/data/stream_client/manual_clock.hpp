#pragma once
// A clock for the stream client that stands still until the test moves it. The test sees what the
// client waits for, so it checks every wait against the exact time it should end.
#include <boost/asio/post.hpp>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "data/stream/clock.hpp"

namespace stream::test {

class ManualClock final : public stream::Clock {
 public:
  time_point now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  void arm(const std::shared_ptr<boost::asio::steady_timer>& timer, time_point deadline) override {
    std::lock_guard lock(mutex_);
    if (deadline <= now_) {
      waits_.erase(timer.get());
      timer->expires_at(boost::asio::steady_timer::time_point::min());
      return;
    }
    timer->expires_at(boost::asio::steady_timer::time_point::max());
    waits_[timer.get()] = {timer, deadline};
    changed_.notify_all();
  }

  void disarm(const boost::asio::steady_timer& timer) override {
    std::lock_guard lock(mutex_);
    waits_.erase(&timer);
  }

  // Moves the clock to `time` (never back) and ends the waits it reaches.
  void advance_to(time_point time) {
    std::vector<std::shared_ptr<boost::asio::steady_timer>> reached;
    {
      std::lock_guard lock(mutex_);
      now_ = std::max(now_, time);
      for (auto it = waits_.begin(); it != waits_.end();) {
        if (it->second.deadline > now_) {
          ++it;
          continue;
        }
        if (auto timer = it->second.timer.lock()) reached.push_back(std::move(timer));
        it = waits_.erase(it);
      }
    }
    for (auto& timer : reached) {
      auto executor = timer->get_executor();
      boost::asio::post(executor, [timer = std::move(timer)] { timer->cancel(); });
    }
  }

  // The earliest time the client waits for, if it waits.
  std::optional<time_point> earliest_wait() const {
    std::lock_guard lock(mutex_);
    std::optional<time_point> earliest;
    for (const auto& [key, wait] : waits_)
      if (!earliest || wait.deadline < *earliest) earliest = wait.deadline;
    return earliest;
  }

  // True once the client waits for exactly `deadline`; false when it did not within `limit`.
  bool waits_for(time_point deadline, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      for (const auto& [key, wait] : waits_)
        if (wait.deadline == deadline) return true;
      return false;
    });
  }

 private:
  struct Wait {
    std::weak_ptr<boost::asio::steady_timer> timer;
    time_point deadline;
  };

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  time_point now_{std::chrono::hours(1)};
  std::map<const boost::asio::steady_timer*, Wait> waits_;
};

}  // namespace stream::test
