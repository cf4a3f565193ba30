/*
 * Implements Clock on real steady time: arming just sets the timer's own expiry, so one stateless
 * instance serves all callers.
 */
#include "data/stream/clock.hpp"

namespace stream {
namespace {

class Steady final : public Clock {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }
  void arm(const std::shared_ptr<boost::asio::steady_timer>& timer, time_point deadline) override {
    timer->expires_at(deadline);
  }
  // Arming keeps no record to remove; Timer::cancel ends a pending wait itself.
  void disarm(const boost::asio::steady_timer&) override {}
};

}  // namespace

std::shared_ptr<Clock> steady_clock() {
  static const auto clock = std::make_shared<Steady>();
  return clock;
}

}  // namespace stream
