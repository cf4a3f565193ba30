/*
 * Turns the stream client into a UI subscription: a coroutine awaits its items one by one and
 * emits each as a message.
 */
#include "src/screen/dashboard/stream_recipe.hpp"

#include <boost/asio/this_coro.hpp>

#include "ui/coroutine_subscription.hpp"

namespace dashboard {

namespace {
// One stream per shown dashboard; the tag tells it from every other coroutine subscription.
inline constexpr std::uint64_t kStreamTag = 0x5354'5245'414d'0001;  // "STREAM" 1
}  // namespace

ui::Subscription<DashboardMessage> dashboard_stream(const data::ClientIdentity& identity,
                                                    const data::environment::Addresses& addresses) {
  // Identity and addresses are captured by copy because the coroutine can run after the caller's
  // references are gone.
  return ui::coroutine_subscription<DashboardMessage>(
      kStreamTag,
      [identity,
       addresses](std::function<void(DashboardMessage)> emit) -> boost::asio::awaitable<void> {
        auto executor = co_await boost::asio::this_coro::executor;
        auto events = stream::events(identity, addresses, executor);
        // No exit of its own: a stream error is an item like any other, so reading continues after
        // it.
        for (;;) {
          auto item = co_await events->next();
          emit(DashboardMessage{DashboardMessage::Stream{std::move(item)}});
        }
      });
}

}  // namespace dashboard
