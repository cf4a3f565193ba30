#pragma once
// A value set once, from any thread, and awaited by one task. A wait that is cancelled (through
// the awaiting task's cancellation slot) ends with nothing; a value set afterwards is kept.
#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <memory>
#include <mutex>
#include <optional>

namespace webauthn {

template <class T>
class Latch {
 public:
  Latch() : state_(std::make_shared<State>()) {}

  // Keeps the first value only; returns whether this call set it.
  bool set(T value) const {
    std::unique_lock lock(state_->mutex);
    if (state_->set) return false;
    state_->set = true;
    if (!state_->waiter) {
      state_->value = std::move(value);
      return true;
    }
    Waiter waiter = std::move(*state_->waiter);
    state_->waiter.reset();
    lock.unlock();
    resume(std::move(waiter), std::move(value));
    return true;
  }

  bool is_set() const {
    std::lock_guard lock(state_->mutex);
    return state_->set;
  }

  boost::asio::awaitable<std::optional<T>> wait() const {
    return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                       void(std::optional<T>)>(Initiation{state_},
                                                               boost::asio::use_awaitable);
  }

 private:
  struct Waiter {
    boost::asio::any_io_executor executor;
    boost::asio::any_completion_handler<void(std::optional<T>)> handler;
  };
  struct State {
    std::mutex mutex;
    bool set = false;
    std::optional<T> value;  // set before anyone waited
    std::optional<Waiter> waiter;

    void abandon() {
      std::unique_lock lock(mutex);
      if (!waiter) return;
      Waiter w = std::move(*waiter);
      waiter.reset();
      lock.unlock();
      resume(std::move(w), std::nullopt);
    }
  };

  // Never inline: the waiter resumes on its own executor.
  static void resume(Waiter waiter, std::optional<T> value) {
    auto executor = waiter.executor;
    boost::asio::post(executor, [h = std::move(waiter.handler), v = std::move(value)]() mutable {
      std::move(h)(std::move(v));
    });
  }

  struct Initiation {
    std::shared_ptr<State> state;

    template <class Handler>
    void operator()(Handler handler) const {
      // The waiter counts as outstanding work of its executor until it resumes.
      auto slot = boost::asio::get_associated_cancellation_slot(handler);
      Waiter waiter{boost::asio::prefer(boost::asio::get_associated_executor(handler),
                                        boost::asio::execution::outstanding_work.tracked),
                    std::move(handler)};
      std::unique_lock lock(state->mutex);
      if (state->value) {
        std::optional<T> value = std::move(state->value);
        state->value.reset();
        lock.unlock();
        resume(std::move(waiter), std::move(value));
        return;
      }
      if (slot.is_connected())
        slot.assign([weak = std::weak_ptr<State>(state)](boost::asio::cancellation_type) {
          if (auto s = weak.lock()) s->abandon();
        });
      state->waiter = std::move(waiter);
    }
  };

  std::shared_ptr<State> state_;
};

}  // namespace webauthn
