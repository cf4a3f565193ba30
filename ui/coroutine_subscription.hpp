#pragma once
// A subscription whose stream is a coroutine on the run time: started when its identity is first
// declared, cancelled when it is no longer declared. The identity is the tag alone. A body that
// throws ends its stream and is reported as a failing command is; a cancelled one ends quietly.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/subscription.hpp"

namespace ui {

namespace detail {
// Spawns `body` on a strand of the run time; the handle cancels it.
std::unique_ptr<RunningRecipe> spawn_stream(RecipeContext& context,
                                            std::function<boost::asio::awaitable<void>()> body);
}  // namespace detail

template <class M>
class CoroutineRecipe final : public Recipe<M> {
 public:
  using Body = std::function<boost::asio::awaitable<void>(std::function<void(M)> emit)>;
  CoroutineRecipe(std::uint64_t tag, Body body) : tag_(tag), body_(std::move(body)) {}
  void hash(Hasher& h) const override { h.write(tag_); }
  std::unique_ptr<RunningRecipe> start(RecipeContext& context,
                                       std::function<void(M)> emit) override {
    return detail::spawn_stream(
        context, [body = body_, emit = std::move(emit)]() mutable { return body(emit); });
  }

 private:
  std::uint64_t tag_;
  Body body_;
};

template <class M>
Subscription<M> coroutine_subscription(std::uint64_t tag, typename CoroutineRecipe<M>::Body body) {
  return Subscription<M>::from_recipe(std::make_shared<CoroutineRecipe<M>>(tag, std::move(body)));
}

}  // namespace ui
