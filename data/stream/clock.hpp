#pragma once
// The time the stream client counts on: batch ticks, the silence limit, the delay after a failed
// attempt and the age of a disconnection. The program runs on the steady clock; tests hand in a
// clock they move themselves, so that they check the waits without sleeping through them.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <memory>

namespace stream {

class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual time_point now() const = 0;
  // Makes `timer` expire once this clock reaches `deadline`. Called on the timer's executor.
  virtual void arm(const std::shared_ptr<boost::asio::steady_timer>& timer,
                   time_point deadline) = 0;
  // The timer no longer waits for the deadline it was armed with.
  virtual void disarm(const boost::asio::steady_timer& timer) = 0;
};

// The steady clock, shared by every client of the program.
std::shared_ptr<Clock> steady_clock();

// A wait on a clock that its owner cuts short. The wait may also end early when the clock is
// moved by hand, so a waiter looks at the time again afterwards.
class Timer {
 public:
  Timer(boost::asio::any_io_executor executor, std::shared_ptr<Clock> clock)
      : clock_(std::move(clock)),
        timer_(std::make_shared<boost::asio::steady_timer>(std::move(executor))) {}
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { clock_->disarm(*timer_); }

  Clock::time_point now() const { return clock_->now(); }

  // Awaitable: ends at `deadline` on the clock or at `cancel`.
  auto wait_until(Clock::time_point deadline) {
    clock_->arm(timer_, deadline);
    return timer_->async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
  }

  void cancel() {
    clock_->disarm(*timer_);
    timer_->cancel();
  }

 private:
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<boost::asio::steady_timer> timer_;
};

}  // namespace stream
